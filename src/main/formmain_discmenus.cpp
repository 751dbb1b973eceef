// A Video CD's menus as the window shows them: the Choices submenu of the
// picture's menu, the digit keys and Backspace (Return) of the main and the
// full-screen window while a disc's menus play, and the key that turns
// following them off and on.
#include "main/formmain.h"

#include "platform/discmenusetting.h"
#include "playback/player.h"
#include "widgets/menukeys.h"

#include <QAction>
#include <QMenu>

void TFormMain::CreateDiscMenus()
{
    // Texts the code formats, kept as properties so that the strings file
    // translates them: "%d" takes the list's number.
    setProperty("DiscMenuText", QStringLiteral("Menu %d"));
    setProperty("DiscPlayListText", QStringLiteral("Play list %d"));
    setProperty("DiscMenusOptionText", QString::fromLatin1(DiscMenusSettingCaption));

    MenuItemChoices = new QMenu(QStringLiteral("&Choices"), PopupMenu);
    MenuItemChoices->setObjectName(QStringLiteral("MenuItemChoices"));
    QAction* separator = PopupMenu->addSeparator();
    separator->setObjectName(QStringLiteral("MenuItemSeparator3"));
    PopupMenu->addMenu(MenuItemChoices);
    connect(MenuItemChoices->menuAction(), &QAction::visibleChanged, separator,
            [this, separator] { separator->setVisible(MenuItemChoices->menuAction()->isVisible()); });
    MenuItemChoices->menuAction()->setVisible(false);
    separator->setVisible(false);
    KeepKeysInMenu(MenuItemChoices);
    // The format of the choices' items: "%d" takes the number.
    MenuItemChoice = new QAction(QStringLiteral("Choice %d"), MenuItemChoices);
    MenuItemChoice->setObjectName(QStringLiteral("MenuItemChoice"));
    connect(MenuItemChoices, &QMenu::triggered, this, [this](QAction* item) {
        const QVariant number = item->data();
        if (number.isValid() && isEnabled())
            player_.ChooseDiscChoice(number.toInt());
    });

    // Turning the menus off and on acts in every window, as the other
    // shortcuts do.
    ItemDiscMenus = new QAction(QStringLiteral("Disc &menus on/off"), ItemShortcuts);
    ItemDiscMenus->setObjectName(QStringLiteral("ItemDiscMenus"));
    ItemDiscMenus->setShortcut(QKeySequence(Qt::ALT | Qt::Key_M));
    ItemDiscMenus->setShortcutContext(Qt::ApplicationShortcut);
    ItemShortcuts->addAction(ItemDiscMenus);
    addAction(ItemDiscMenus);
    connect(ItemDiscMenus, &QAction::triggered, this, [this] {
        if (isEnabled())
            player_.SetFollowDiscMenus(!player_.FollowsDiscMenus());
    });

    // The digits and Return only while a disc's menus show, in this window
    // and the full-screen one: the Movie List Editor keeps its own keys.
    const auto windowKey = [this](const QList<QKeySequence>& keys, std::function<void()> command) {
        auto* key = new QAction(this);
        key->setShortcuts(keys);
        key->setShortcutContext(Qt::WindowShortcut);
        key->setEnabled(false);
        addAction(key);
        connect(key, &QAction::triggered, this, std::move(command));
        discKeys_.append(key);
        return key;
    };
    for (int digit = 0; digit <= 9; ++digit) {
        const auto code = Qt::Key(Qt::Key_0 + digit);
        windowKey({QKeySequence(code), QKeySequence(Qt::KeypadModifier | code)},
                  [this, digit] { player_.DiscDigit(digit); });
    }
    discReturnKey_ = windowKey({QKeySequence(Qt::Key_Backspace)}, [this] { player_.DiscReturn(); });
    connect(&player_, &Player::DiscMenusChanged, this, [this] { ShowDiscMenus(); });
}

void TFormMain::ApplyDiscMenuTexts()
{
    player_.SetDiscListTexts(property("DiscMenuText").toString(), property("DiscPlayListText").toString());
    SetDiscMenusSettingText(property("DiscMenusOptionText").toString());
}

void TFormMain::AddDiscMenuKeysTo(QWidget* window)
{
    for (QAction* key : discKeys_)
        window->addAction(key);
}

void TFormMain::ShowDiscMenus()
{
    const bool shown = player_.DiscMenusShown();
    const QList<int> choices = player_.DiscChoices();
    for (QAction* key : discKeys_)
        key->setEnabled(key == discReturnKey_ ? shown : !choices.isEmpty());
    // Rebuilt only when the choices change: the menu may be open.
    if (choices == listedChoices_ && MenuItemChoices->menuAction()->isVisible() == !choices.isEmpty())
        return;
    listedChoices_ = choices;
    MenuItemChoices->clear();
    const QString format = MenuItemChoice->text();
    for (int number : choices) {
        QString text = format;
        const qsizetype at = text.indexOf(QLatin1String("%d"));
        if (at >= 0)
            text.replace(at, 2, QString::number(number));
        MenuItemChoices->addAction(text)->setData(number);
    }
    MenuItemChoices->menuAction()->setVisible(!choices.isEmpty());
}
