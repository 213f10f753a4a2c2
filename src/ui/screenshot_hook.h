// A hook for the screenshot script, off unless its variables are set:
//   PURGIX_SCREENSHOT=<file.png>  grab the main window once it is shown,
//                                 save it to the file and quit;
//   PURGIX_SCREENSHOT_ABOUT=1     open the About box first and grab it instead.
#pragma once

namespace purgix {

class CShredDlg;

// Arms the hook on `dialog` before it runs; does nothing when unset.
void ArmScreenshotHook(CShredDlg& dialog);

}  // namespace purgix
