// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/qt/QtSupport.h"

#include <QFontDatabase>
#include <QFontMetrics>
#include <QWidget>

#include "platform/Wnd.h"
#include "platform/detail/Peers.h"
#include "platform/qt/QtControls.h"

namespace sylmor::platform::qt {

QFont DialogFont(const DialogTemplate& tmpl)
{
    // Faces with metrics close to the classic dialog font come first. (The URW
    // Helvetica clone is left out: its line height is a third too tall.)
    const QStringList wanted = {ToQString(tmpl.fontName), "Liberation Sans", "Arimo",
                                "DejaVu Sans"};
    const QStringList installed = QFontDatabase::families();
    QString family;
    for (const QString& name : wanted)
        if (!name.isEmpty() && installed.contains(name, Qt::CaseInsensitive)) {
            // The first hit in the order of the list wins, so the template's own face goes before
            // the substitutes.
            family = name;
            break;
        }
    QFont font;
    if (!family.isEmpty())
        font.setFamily(family);
    font.setStyleHint(QFont::SansSerif);
    // A template size of 0 or less falls back to 8 points.
    font.setPointSize(tmpl.fontPointSize > 0 ? tmpl.fontPointSize : 8);
    return font;
}

BaseUnits BaseUnitsOf(const QFont& font)
{
    QFontMetrics metrics(font);
    int width = metrics.horizontalAdvance(
        QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    return {AverageCharWidth(width), metrics.height()};
}

QImage ToImage(const IconImage& image)
{
    // A width or height of zero or less gives a null image, returned before any pixel is touched.
    QImage result(image.width, image.height, QImage::Format_ARGB32);
    if (result.isNull())
        return result;
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x) {
            // Pixels lie row by row from the top: with width 4, x 1 and y 2 this is index 9. An
            // array shorter than the image leaves the rest at 0, fully transparent.
            std::size_t i = static_cast<std::size_t>(y) * image.width + x;
            result.setPixel(x, y, i < image.argb.size() ? image.argb[i] : 0u);
        }
    return result;
}

QString WithoutMnemonics(const QString& text)
{
    QString result;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == '&') {
            // Only a doubled '&' leaves one behind: "A&&B &C" becomes "A&B C", and a lone '&' at
            // the end is dropped.
            if (i + 1 < text.size() && text[i + 1] == '&') {
                result += '&';
                ++i;
            }
            continue;
        }
        result += text[i];
    }
    return result;
}

QWidget* OwnerWindow(CWnd* owner)
{
    detail::WindowPeer* peer = owner ? owner->Peer() : nullptr;
    if (!peer)
        return nullptr;
    // The kind has to be checked before the casts, because a dialog's peer has its window behind
    // NativeWindow() while the other peers are taken as a ControlPeer.
    if (peer->Kind() == ControlKind::Dialog)
        return static_cast<QWidget*>(static_cast<detail::DialogPeer*>(peer)->NativeWindow());
    QWidget* control = static_cast<ControlPeer*>(peer)->Widget();
    return control ? control->window() : nullptr;
}

}  // namespace sylmor::platform::qt
