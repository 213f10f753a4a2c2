#include "platform/reading_order.h"

#include <QAccessibleWidget>
#include <QVariant>
#include <QWidget>
#include <algorithm>
#include <vector>

namespace purgix {
namespace {

constexpr char kInPlaceOrder[] = "purgix_reads_in_place_order";

class InPlaceOrder final : public QAccessibleWidget {
public:
    explicit InPlaceOrder(QWidget* window)
        : QAccessibleWidget(window, window->isWindow() ? QAccessible::Dialog : QAccessible::Client) {}

    QAccessibleInterface* child(int index) const override {
        const std::vector<QAccessibleInterface*> children = Ordered();
        return index >= 0 && index < static_cast<int>(children.size()) ? children[static_cast<size_t>(index)] : nullptr;
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        const std::vector<QAccessibleInterface*> children = Ordered();
        const auto found = std::find(children.begin(), children.end(), child);
        return found == children.end() ? -1 : static_cast<int>(found - children.begin());
    }

private:
    // The children as Qt finds them, the texts among them put in the order
    // they stand.
    std::vector<QAccessibleInterface*> Ordered() const {
        std::vector<QAccessibleInterface*> children, texts;
        for (int i = 0; i < QAccessibleWidget::childCount(); ++i) children.push_back(QAccessibleWidget::child(i));
        const auto isText = [](const QAccessibleInterface* c) { return c && c->role() == QAccessible::StaticText; };
        std::copy_if(children.begin(), children.end(), std::back_inserter(texts), isText);
        const bool rightToLeft = widget()->isRightToLeft();
        std::stable_sort(texts.begin(), texts.end(), [rightToLeft](QAccessibleInterface* a, QAccessibleInterface* b) {
            const QRect ra = a->rect(), rb = b->rect();
            if (ra.top() != rb.top()) return ra.top() < rb.top();
            return rightToLeft ? ra.right() > rb.right() : ra.left() < rb.left();
        });
        auto nextText = texts.begin();
        for (QAccessibleInterface*& c : children)
            if (isText(c)) c = *nextText++;
        return children;
    }
};

QAccessibleInterface* InPlaceOrderWindows(const QString&, QObject* object) {
    if (object && object->isWidgetType() && object->property(kInPlaceOrder).toBool())
        return new InPlaceOrder(static_cast<QWidget*>(object));
    return nullptr;
}

}  // namespace

void ReadTextsInPlaceOrder(QWidget& window) {
    static const bool installed = [] {
        QAccessible::installFactory(InPlaceOrderWindows);
        return true;
    }();
    (void)installed;
    window.setProperty(kInPlaceOrder, true);
}

}  // namespace purgix
