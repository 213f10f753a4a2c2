/*
 * Makes Qt's accessibility layer report a progress bar's value as a percentage instead of in the
 * bar's own units. Once the factory is installed, Qt asks it for an accessible object by class
 * name; a progress bar gets a PercentBar, which stores no value and computes from the widget at
 * each query.
 */
#include "ui/percent_bar_accessible.h"

#include <QAccessibleWidget>
#include <QProgressBar>

namespace purgix {
namespace {

class PercentBar final : public QAccessibleWidget, public QAccessibleValueInterface {
public:
    explicit PercentBar(QProgressBar* bar) : QAccessibleWidget(bar, QAccessible::ProgressBar) {}

    void* interface_cast(QAccessible::InterfaceType type) override {
        if (type == QAccessible::ValueInterface) return static_cast<QAccessibleValueInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }
    QString text(QAccessible::Text kind) const override {
        if (kind == QAccessible::Value) return Bar()->text();
        return QAccessibleWidget::text(kind);
    }

    QVariant currentValue() const override {
        const QProgressBar* bar = Bar();
        // Widened before subtracting, since the two ends of an int range can lie further apart
        // than an int can hold.
        const qint64 span = qint64{bar->maximum()} - bar->minimum();
        if (span <= 0) return 100;
        // A range of 50 to 250 at value 100 gives 50 * 100 / 200 = 25.
        return static_cast<int>((qint64{bar->value()} - bar->minimum()) * 100 / span);
    }
    void setCurrentValue(const QVariant&) override {}  // the job moves it, nobody else
    QVariant maximumValue() const override { return 100; }
    QVariant minimumValue() const override { return 0; }
    QVariant minimumStepSize() const override { return 1; }

private:
    QProgressBar* Bar() const { return static_cast<QProgressBar*>(widget()); }
};

QAccessibleInterface* PercentBars(const QString& className, QObject* object) {
    if (className == QLatin1String("QProgressBar") && object && object->isWidgetType())
        return new PercentBar(static_cast<QProgressBar*>(object));
    // Null leaves the object to Qt's other factories.
    return nullptr;
}

}  // namespace

void ReadProgressBarsInPercent() {
    static const bool installed = [] {
        QAccessible::installFactory(PercentBars);
        return true;
    }();
    (void)installed;
}

}  // namespace purgix
