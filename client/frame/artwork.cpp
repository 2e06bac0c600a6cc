/*
 * Paints the frame's pictures at run time with QPainter instead of loading image files: the login
 * background, the application icon, buttons, the logo, a banner strip and 16-pixel navigation
 * icons. Each public function starts from a transparent pixmap made by canvas, paints on it with
 * antialiasing and returns it, so no state is shared between calls. The rising-bars mark comes
 * from one helper used by the background, the icon and the logo, always in the same pale colour
 * and scaled to the box each caller passes. Fonts and the top bar colour come from look.
 */
#include "artwork.h"

#include "look.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

namespace rw::client::artwork {

namespace {

// A new QPixmap's contents are uninitialized, so it is cleared to transparent first; whatever a
// function leaves unpainted, such as the corners outside a rounded rectangle, then shows what lies
// beneath.
QPixmap canvas(const QSize& size)
{
    QPixmap pixmap(size);
    pixmap.fill(Qt::transparent);
    return pixmap;
}

// A few rising bars, the product's mark: evaluation as a ranking.
void drawMark(QPainter& p, const QRectF& box, const QColor& colour)
{
    // The box is cut into sevenths: each bar is 1.6 sevenths wide and bars start 2.3 sevenths
    // apart, so the third bar spans 4.6 to 6.2 sevenths and stays inside the box. For a 34-wide
    // box a seventh is about 4.86, making each bar about 7.8 wide.
    const qreal w = box.width() / 7;
    const qreal heights[] = {0.45, 0.7, 1.0};
    for (int i = 0; i < 3; ++i) {
        // Heights are fractions of the box height measured up from its bottom, so the bars share
        // one baseline and the last one fills the box.
        const qreal h = box.height() * heights[i];
        QRectF bar(box.left() + i * 2.3 * w, box.bottom() - h, w * 1.6, h);
        QColor c = colour;
        // Opacity rises with height, from 0.55 on the first bar to 0.75 on the third.
        c.setAlphaF(0.55 + 0.2 * i);
        p.setBrush(c);
        p.setPen(Qt::NoPen);
        p.drawRoundedRect(bar, 2, 2);
    }
}

} // namespace

QPixmap loginBackground(const QSize& size)
{
    QPixmap pixmap = canvas(size);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    // A vertical gradient; the top bar colour sits at 55 percent of the height, between two fixed
    // end colours.
    QLinearGradient sky(0, 0, 0, size.height());
    sky.setColorAt(0, QColor(0x0B, 0x5C, 0x7A));
    sky.setColorAt(0.55, look::kTopBar);
    sky.setColorAt(1, QColor(0x03, 0x24, 0x30));
    p.fillRect(pixmap.rect(), sky);

    // Soft light in the upper right and faint arcs.
    QRadialGradient glow(size.width() * 0.85, size.height() * 0.1, size.width() * 0.6);
    // The glow is centred 85 percent across and 10 percent down, with a radius of 60 percent of
    // the width. It fades from alpha 60 to 0, so it only lightens the sky.
    glow.setColorAt(0, QColor(255, 255, 255, 60));
    glow.setColorAt(1, QColor(255, 255, 255, 0));
    p.fillRect(pixmap.rect(), glow);
    p.setPen(QPen(QColor(255, 255, 255, 28), 1.2));
    // Five concentric circles are centred beyond the bottom-right corner (105 percent across, 120
    // percent down), with radii 140 to 292 in steps of 38. Only their upper-left parts fall inside
    // the pixmap, so they show as arcs.
    for (int i = 0; i < 5; ++i)
        p.drawEllipse(QPointF(size.width() * 1.05, size.height() * 1.2), 140.0 + i * 38, 140.0 + i * 38);

    // The mark and both texts sit at fixed pixel positions whatever the size. The text boxes are
    // the width minus 80 wide, so they stop short of the right edge.
    drawMark(p, QRectF(24, 20, 34, 30), QColor(0xFA, 0xCA, 0xA3));
    p.setPen(Qt::white);
    QFont title = look::songti(22, true);
    p.setFont(title);
    p.drawText(QRectF(68, 16, size.width() - 80, 30), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Rankwise"));
    p.setFont(look::songti(14));
    p.setPen(QColor(0xDD, 0xEE, 0xF4));
    p.drawText(QRectF(68, 44, size.width() - 80, 20), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("岗位评估与胜任力测评系统"));
    return pixmap;
}

QPixmap applicationIcon(int size)
{
    QPixmap pixmap = canvas(QSize(size, size));
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    // Every measure is a fraction of size, so the icon scales. At 64 pixels the corners round by
    // about 11.5, and the mark fills a box about 41 by 38 that starts at 12.8.
    const qreal s = size;
    QLinearGradient fill(0, 0, 0, s);
    fill.setColorAt(0, QColor(0x0B, 0x5C, 0x7A));
    fill.setColorAt(1, look::kTopBar);
    p.setBrush(fill);
    p.setPen(Qt::NoPen);
    p.drawRoundedRect(QRectF(0, 0, s, s), s * 0.18, s * 0.18);
    drawMark(p, QRectF(s * 0.2, s * 0.2, s * 0.64, s * 0.6), QColor(0xFA, 0xCA, 0xA3));
    return pixmap;
}

QPixmap button(const QSize& size, const QString& caption, bool primary)
{
    QPixmap pixmap = canvas(size);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient fill(0, 0, 0, size.height());
    // Primary buttons get one fixed warm gradient with white text; the others get a grey gradient
    // with dark text.
    if (primary) {
        fill.setColorAt(0, QColor(0xFF, 0xB3, 0x6B));
        fill.setColorAt(1, QColor(0xE8, 0x7A, 0x2E));
    } else {
        fill.setColorAt(0, QColor(0xF4, 0xF6, 0xF8));
        fill.setColorAt(1, QColor(0xCC, 0xD3, 0xD9));
    }
    p.setBrush(fill);
    p.setPen(QPen(primary ? QColor(0xB8, 0x5A, 0x1A) : QColor(0x8A, 0x96, 0xA0), 1));
    // The half-pixel inset puts the 1-pixel outline on pixel centres. The outline is then drawn
    // whole inside the pixmap instead of half clipped at its edges.
    p.drawRoundedRect(QRectF(pixmap.rect()).adjusted(0.5, 0.5, -0.5, -0.5), 5, 5);
    p.setPen(primary ? Qt::white : QColor(0x22, 0x33, 0x44));
    p.setFont(look::songti(14, true));
    // The caption is centred in the whole pixmap, not inside the outline.
    p.drawText(pixmap.rect(), Qt::AlignCenter, caption);
    return pixmap;
}

QPixmap logo(const QSize& size)
{
    QPixmap pixmap = canvas(size);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    // No background is painted here, so the mark and texts sit on whatever the transparent pixmap
    // is placed over.
    drawMark(p, QRectF(16, 18, 40, 38), QColor(0xFA, 0xCA, 0xA3));
    p.setPen(Qt::white);
    p.setFont(look::songti(24, true));
    p.drawText(QRectF(66, 10, size.width() - 66, 34), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Rankwise"));
    p.setPen(QColor(0xB9, 0xD3, 0xDC));
    p.setFont(look::songti(12));
    p.drawText(QRectF(68, 44, size.width() - 68, 18), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("岗位评估与胜任力测评"));
    return pixmap;
}

QPixmap banner(const QSize& size)
{
    QPixmap pixmap = canvas(size);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient fade(0, 0, size.width(), 0);
    fade.setColorAt(0, QColor(255, 255, 255, 0));
    fade.setColorAt(0.5, QColor(255, 255, 255, 22));
    fade.setColorAt(1, QColor(255, 255, 255, 0));
    p.fillRect(pixmap.rect(), fade);
    p.setPen(QPen(QColor(255, 255, 255, 40), 1));
    QPainterPath wave;
    // Starting at 70 percent of the height, each 40-pixel step adds one quadratic curve back to 70
    // percent. Its control point alternates between 85 percent (even steps, x / 40 even) and 50
    // percent (odd steps). The loop runs while x is at most the width, so the last curve can end
    // past the right edge, where painting is clipped.
    wave.moveTo(0, size.height() * 0.7);
    for (int x = 0; x <= size.width(); x += 40)
        wave.quadTo(x + 20, size.height() * (x / 40 % 2 ? 0.5 : 0.85), x + 40, size.height() * 0.7);
    p.drawPath(wave);
    return pixmap;
}

QPixmap icon(const QString& name, const QColor& colour)
{
    // The size is fixed at 16 by 16 whatever the caller needs, and name must match exactly.
    QPixmap pixmap = canvas(QSize(16, 16));
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(colour, 1.6));
    p.setBrush(Qt::NoBrush);
    if (name == QLatin1String("group")) {
        p.drawRoundedRect(QRectF(2, 2, 12, 12), 2, 2);
        p.drawLine(QPointF(5, 6), QPointF(11, 6));
        p.drawLine(QPointF(5, 10), QPointF(11, 10));
    } else if (name == QLatin1String("password")) {
        p.drawEllipse(QRectF(2, 5, 6, 6));
        p.drawLine(QPointF(8, 8), QPointF(14, 8));
        p.drawLine(QPointF(12, 8), QPointF(12, 11));
    } else if (name == QLatin1String("logout")) {
        // QPainter measures arcs in sixteenths of a degree, counterclockwise from three o'clock.
        // Starting at 120 degrees and spanning 300 leaves a 60-degree gap centred on the top,
        // where the vertical stroke goes.
        p.drawArc(QRectF(2, 2, 12, 12), 120 * 16, 300 * 16);
        p.drawLine(QPointF(8, 1.5), QPointF(8, 8));
    } else if (name == QLatin1String("exit")) {
        p.drawLine(QPointF(4, 4), QPointF(12, 12));
        p.drawLine(QPointF(12, 4), QPointF(4, 12));
    } else if (name == QLatin1String("backup")) { // a disk with an arrow into it
        p.drawRoundedRect(QRectF(2, 8, 12, 6), 1.5, 1.5);
        p.drawLine(QPointF(8, 1.5), QPointF(8, 9));
        p.drawLine(QPointF(5, 6), QPointF(8, 9));
        p.drawLine(QPointF(11, 6), QPointF(8, 9));
    } else if (name == QLatin1String("restore")) { // an arrow turning back
        // The arc starts at the top and runs 270 degrees clockwise, because the span is negative,
        // ending at the left. This leaves the upper-left quarter open; the two strokes form an
        // arrowhead at the top.
        p.drawArc(QRectF(3, 3, 10, 10), 90 * 16, -270 * 16);
        p.drawLine(QPointF(8, 3), QPointF(5, 1));
        p.drawLine(QPointF(8, 3), QPointF(5, 5.5));
    } else { // an entry
        // Any other name, empty included, gives a filled right-pointing triangle. The brush is set
        // only in this branch, so the other shapes stay outlines.
        p.setBrush(colour);
        p.drawPolygon(QPolygonF({QPointF(5, 4), QPointF(11, 8), QPointF(5, 12)}));
    }
    return pixmap;
}

} // namespace rw::client::artwork
