// The order a screen reader reads a window's controls in. It reads them in
// the order of the window's children, which for a built dialog is its
// template's (dialog_builder.h); where the template lists its texts in
// another order than they stand on the screen, the window is read as it
// stands instead. Only what the screen reader hears changes: the children,
// their stacking and the tab order stay as built.
#pragma once

class QWidget;

namespace purgix {

// Makes screen readers read the static texts of `window` in the order they
// stand, from the top, then from the start of the line, each in the place
// of a text; its other controls keep their places.
void ReadTextsInPlaceOrder(QWidget& window);

}  // namespace purgix
