// SPDX-License-Identifier: GPL-3.0-or-later
// The style's standard icons (dialog buttons, the file dialog's tool buttons
// and places) are looked up in the icon theme every time a dialog is made,
// and a name the theme lacks is searched for in each of its folders: without
// a desktop's theme that held the user-interface thread for most of a file
// dialog's opening. Each icon is looked up once.
#include <QApplication>
#include <QHash>
#include <QIcon>
#include <QProxyStyle>
#include <QWidget>

#include "platform/qt/QtSupport.h"

namespace sylmor::platform::qt {
namespace {

class IconCachingStyle : public QProxyStyle {
public:
    using QProxyStyle::QProxyStyle;

    QIcon standardIcon(StandardPixmap icon, const QStyleOption* option,
                       const QWidget* widget) const override
    {
        // An option may ask for a state or size of its own.
        if (option)
            return QProxyStyle::standardIcon(icon, option, widget);
        const bool rightToLeft = (widget ? widget->layoutDirection()
                                         : QGuiApplication::layoutDirection()) == Qt::RightToLeft;
        const int key = static_cast<int>(icon) * 2 + rightToLeft;
        auto known = m_icons.constFind(key);
        if (known == m_icons.constEnd())
            known = m_icons.insert(key, QProxyStyle::standardIcon(icon, option, widget));
        return *known;
    }

private:
    mutable QHash<int, QIcon> m_icons;  // the user-interface thread's only
};

}  // namespace

void InstallIconCache()
{
    // A base of its own: the application deletes the style it replaces.
    QApplication::setStyle(new IconCachingStyle(QApplication::style()->name()));
}

}  // namespace sylmor::platform::qt
