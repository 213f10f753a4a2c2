/*
 * Joins the explanation message and the static texts of the About box's template into one plain
 * text, and shows it in a modal box that cannot be opened twice.
 */
#include "ui/help_box.h"

#include <QMessageBox>
#include <algorithm>
#include <vector>

#include "platform/app_window.h"
#include "platform/dialog_builder.h"
#include "platform/message_box.h"
#include "res/catalogue.h"
#include "res/dialog_template.h"

namespace purgix {

QString HelpText() {
    QString text = ToQt(LoadString(IDS_EXPLANATION));
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));

    // The About box's lines, top to bottom as they stand in the box.
    std::vector<const ControlTemplate*> lines;
    for (const ControlTemplate& c : AboutDialogTemplate(InterfaceLanguage()).controls)
        if (c.kind == ControlKind::StaticText && !c.text.empty()) lines.push_back(&c);
    // Controls with the same y keep the order they have in the template, because the sort is
    // stable.
    std::stable_sort(lines.begin(), lines.end(),
                     [](const ControlTemplate* a, const ControlTemplate* b) { return a->y < b->y; });
    text += QStringLiteral("\n");
    for (const ControlTemplate* line : lines) text += QStringLiteral("\n") + ToQt(line->text);
    return text;
}

void ShowHelpBox(QWidget* owner) {
    static bool showing = false;  // F1 inside the box itself opens no second one
    if (showing) return;
    showing = true;
    QMessageBox box(QMessageBox::Information, MessageBoxCaption(), HelpText(), QMessageBox::Ok, SafeOwner(owner));
    box.setObjectName(QStringLiteral("help_box"));
    // Without this Qt guesses the format, and text that looks like markup would lose its line
    // breaks.
    box.setTextFormat(Qt::PlainText);
    // exec runs its own event loop, so ShowHelpBox can be entered again before it returns; the
    // flag is cleared only afterwards.
    box.exec();
    showing = false;
}

}  // namespace purgix
