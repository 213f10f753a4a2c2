// What a screen reader hears of a progress bar: its value as the percentage
// the window shows beside it (the bar's text), from 0 to 100, whatever the
// bar's own range.
#pragma once

namespace purgix {

// Makes every progress bar of the program read so; once is enough.
void ReadProgressBarsInPercent();

}  // namespace purgix
