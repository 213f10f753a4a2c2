#include "ui/job_line.h"

#include <QAccessibleWidget>
#include <QDialog>
#include <QLabel>

#include "platform/dialog_builder.h"
#include "ui/job_words.h"

namespace purgix {
namespace {

const QString kJobLineObjectName = QStringLiteral("job_line");

// The line as a screen reader reads it: its fixed name, and the line itself
// as its description, read when asked for. Its label has an accessible name
// of its own, so that a new text raises no event either.
class JobLineAccessible final : public QAccessibleWidget {
public:
    explicit JobLineAccessible(QLabel* line) : QAccessibleWidget(line, QAccessible::StaticText) {}

    QString text(QAccessible::Text kind) const override {
        if (kind == QAccessible::Description) return static_cast<const QLabel*>(widget())->text();
        return QAccessibleWidget::text(kind);
    }
};

QAccessibleInterface* JobLines(const QString& className, QObject* object) {
    if (className == QLatin1String("QLabel") && object && object->objectName() == kJobLineObjectName)
        return new JobLineAccessible(static_cast<QLabel*>(object));
    return nullptr;
}

}  // namespace

QLabel* AddJobLine(QDialog& dialog, const DialogTemplate& tpl) {
    static const bool installed = [] {
        QAccessible::installFactory(JobLines);
        return true;
    }();
    (void)installed;
    const QFont font = DialogFont(tpl);
    const QSize grown = DialogUnitsToPixels(font, 0, 0, tpl.width, tpl.height + kJobLineGrowth).size();
    dialog.setFixedSize(grown);
    auto* line = new QLabel(&dialog);
    line->setObjectName(kJobLineObjectName);  // before a screen reader first asks for it
    line->setTextFormat(Qt::PlainText);
    line->setWordWrap(false);
    line->setFocusPolicy(Qt::NoFocus);
    line->setAccessibleName(ToQt(JobLineName()));
    QRect place = DialogUnitsToPixels(font, kJobLineX, kJobLineY, kJobLineWidth, kJobLineHeight);
    // Right to left it lies where the lines above it do, mirrored.
    if (dialog.isRightToLeft()) {
        place.moveLeft(grown.width() - place.x() - place.width());
        line->setAlignment(Qt::AlignRight | Qt::AlignAbsolute | Qt::AlignTop);
    } else {
        line->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    }
    line->setGeometry(place);
    line->show();
    return line;
}

}  // namespace purgix
