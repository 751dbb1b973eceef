#include "widgets/buttonwidth.h"

#include <QPushButton>
#include <QStyle>
#include <QStyleOptionButton>

#include <algorithm>

int ButtonTextWidth(const QPushButton* button)
{
    QStyleOptionButton option;
    option.initFrom(button);
    option.text = button->text();
    option.icon = button->icon();
    option.iconSize = button->iconSize();
    if (button->autoDefault())
        option.features |= QStyleOptionButton::AutoDefaultButton;
    if (button->isDefault())
        option.features |= QStyleOptionButton::DefaultButton;
    const QSize text = button->fontMetrics().size(Qt::TextShowMnemonic, button->text());
    // Asked for a wide caption, the style adds only what goes round it: a
    // style's least width for text buttons (Fusion's 80) is no need of ours.
    constexpr int wide = 10000;
    const int around =
        button->style()->sizeFromContents(QStyle::CT_PushButton, &option, QSize(wide, text.height()), button).width()
        - wide;
    const int icon = button->icon().isNull() ? 0 : button->iconSize().width() + 4;
    return text.width() + icon + std::max(0, around);
}

int FittedButtonWidth(const QPushButton* button, int designed)
{
    return std::max(designed, ButtonTextWidth(button));
}
