#include "platform/dialog_builder.h"

#include <QDialog>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTextEdit>
#include <cmath>

#include "platform/elided_label.h"

namespace purgix {

QString ControlName(int id) { return QStringLiteral("control_%1").arg(id); }

QFont DialogFont(const DialogTemplate& tpl) {
    static const bool substituted = [] {
        QFont::insertSubstitution(QStringLiteral("MS Sans Serif"), QStringLiteral("Liberation Sans"));
        return true;
    }();
    (void)substituted;
    QFont font(ToQt(tpl.fontFace));
    font.setPixelSize(static_cast<int>(std::lround(tpl.fontPoints * 96.0 / 72.0)));
    return font;
}

QRect DialogUnitsToPixels(const QFont& font, int x, int y, int width, int height) {
    // The base units of a dialog: the average width of the 52 Latin letters
    // and the font's height, as the dialog system measures them.
    // The height is the character cell with ascent and descent each rounded
    // up, as the dialog system rounds them (Qt rounds them to the nearest,
    // which makes Liberation Sans one pixel shorter than its twin).
    const QFontMetricsF metrics(font);
    static const QString letters = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    const int baseX = static_cast<int>(std::lround(metrics.horizontalAdvance(letters) / 52.0));
    const int baseY = static_cast<int>(std::ceil(metrics.ascent()) + std::ceil(metrics.descent()));
    auto mx = [&](int v) { return static_cast<int>(std::lround(v * baseX / 4.0)); };
    auto my = [&](int v) { return static_cast<int>(std::lround(v * baseY / 8.0)); };
    return QRect(mx(x), my(y), mx(width), my(height));
}

namespace {

// Left-aligned texts start at the right edge of a right-to-left window,
// whatever direction the words themselves are written in: a label follows
// its text's direction otherwise, and half the window would stay unmirrored.
Qt::Alignment TextAlignment(unsigned style, const QWidget& dialog) {
    if (style & kAlignCenter) return Qt::AlignHCenter;
    return dialog.isRightToLeft() ? Qt::AlignRight | Qt::AlignAbsolute : Qt::AlignLeft;
}

QWidget* MakeControl(QDialog& dialog, const ControlTemplate& c, const QIcon& icon) {
    const QString text = ToQt(c.text);
    switch (c.kind) {
        case ControlKind::PushButton: {
            auto* button = new QPushButton(text, &dialog);
            button->setAutoDefault(true);
            return button;
        }
        case ControlKind::Edit: {
            if (c.style & kMultiLine) {
                auto* edit = new QTextEdit(&dialog);
                edit->setReadOnly(c.style & kReadOnly);
                edit->setPlainText(text);
                edit->setAlignment(TextAlignment(c.style, dialog));
                edit->setFrameShape((c.style & kBorder) ? QFrame::StyledPanel : QFrame::NoFrame);
                if (c.style & kSunken) edit->setFrameShadow(QFrame::Sunken);
                return edit;
            }
            auto* edit = new QLineEdit(text, &dialog);
            edit->setReadOnly(c.style & kReadOnly);
            edit->setFrame(c.style & kBorder);
            edit->setAlignment(TextAlignment(c.style, dialog) | Qt::AlignVCenter);
            return edit;
        }
        case ControlKind::StaticText: {
            if (c.style & kPathEllipsis) {
                auto* line = new ElidedLabel(&dialog);
                line->SetKeepsFileName(true);
                line->setText(text);
                return line;
            }
            auto* label = new QLabel(&dialog);
            label->setTextFormat(Qt::PlainText);
            label->setText(text);
            label->setWordWrap(true);
            label->setAlignment(TextAlignment(c.style, dialog) | Qt::AlignTop);
            return label;
        }
        case ControlKind::StaticIcon: {
            auto* label = new QLabel(&dialog);
            label->setPixmap(icon.pixmap(32, 32));
            label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
            return label;
        }
        case ControlKind::GroupBox: return new QGroupBox(text, &dialog);
        case ControlKind::ProgressBar: {
            auto* bar = new QProgressBar(&dialog);
            bar->setTextVisible(false);
            return bar;
        }
    }
    return nullptr;
}

}  // namespace

BuiltDialog BuildDialog(QDialog& dialog, const DialogTemplate& tpl, const QIcon& icon) {
    BuiltDialog built;
    const QFont font = DialogFont(tpl);
    dialog.setFont(font);
    dialog.setWindowTitle(ToQt(tpl.caption));
    Qt::WindowFlags flags = Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                            Qt::WindowCloseButtonHint;
    if (tpl.minimizeBox) flags |= Qt::WindowMinimizeButtonHint;
    dialog.setWindowFlags(flags);
    const QSize client = DialogUnitsToPixels(font, 0, 0, tpl.width, tpl.height).size();
    dialog.setFixedSize(client);
    // Right to left (-reverse, or a language written so) every control's
    // place mirrors in the window, as a layout would place it.
    const bool mirrored = dialog.isRightToLeft();

    QWidget* previousTabStop = nullptr;
    int index = 0;
    for (const ControlTemplate& c : tpl.controls) {
        QWidget* widget = MakeControl(dialog, c, icon);
        QRect place = DialogUnitsToPixels(font, c.x, c.y, c.width, c.height);
        if (mirrored) place.moveLeft(client.width() - place.x() - place.width());
        widget->setGeometry(place);
        widget->setObjectName(c.id == kNoControlId ? QStringLiteral("static_%1").arg(index) : ControlName(c.id));
        if (c.style & kTabStop) {
            widget->setFocusPolicy(Qt::StrongFocus);
            if (previousTabStop) QWidget::setTabOrder(previousTabStop, widget);
            previousTabStop = widget;
        } else {
            widget->setFocusPolicy(c.kind == ControlKind::Edit ? Qt::ClickFocus : Qt::NoFocus);
        }
        if (auto* button = qobject_cast<QPushButton*>(widget); button && (c.style & kDefaultButton)) {
            button->setDefault(true);
            built.defaultButton = button;
        }
        if (c.id != kNoControlId) built.byId[c.id] = widget;
        built.inOrder.push_back(widget);
        ++index;
    }
    return built;
}

}  // namespace purgix
