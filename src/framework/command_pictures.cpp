/*
 * Paints the command buttons' pictures in code, so no image files are needed. commandPicture()
 * asks pixmapOf() for one pixmap per pixel ratio; that sets up a painter scaled to the 24-unit
 * grid, and draw() picks the routine for the picture. The routines paint from back to front, later
 * shapes covering earlier ones. They share the painter's pen, brush and transform and do not
 * restore them, so a routine must set what it needs before it draws. Since a new painter is made
 * for each pixmap, nothing carries over between pictures.
 */
#include "framework/command_pictures.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QtMath>

namespace redeem::framework {
namespace {

// Every picture is drawn on a 24 x 24 grid and scaled to the pixmap.
constexpr qreal grid = 24;

const QColor outline(0x4a, 0x58, 0x6a);
const QColor paper(0xfd, 0xfd, 0xfb);
const QColor paperEdge(0x8a, 0x99, 0xab);
const QColor paperLine(0xb8, 0xc4, 0xd2);
const QColor blue(0x2f, 0x6d, 0xb5);
const QColor lightBlue(0x7f, 0xb0, 0xe8);
const QColor green(0x2e, 0x9b, 0x4f);
const QColor red(0xc8, 0x46, 0x3d);
const QColor orange(0xd0, 0x77, 0x2e);
const QColor amber(0xe8, 0xb0, 0x40);

QPen roundPen(const QColor &colour, qreal width)
{
    return QPen(colour, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

// Runs from a lighter tone at y = top to the plain colour at y = bottom. Pass the vertical extent
// of the shape; beyond those two values the end colours simply continue.
QLinearGradient shade(const QColor &colour, qreal top, qreal bottom)
{
    QLinearGradient gradient(0, top, 0, bottom);
    gradient.setColorAt(0, colour.lighter(135));
    gradient.setColorAt(1, colour);
    return gradient;
}

// Corners lie on half units because a pen one unit wide reaches half a unit to either side: an
// edge at 4.5 fills exactly the cell from 4 to 5.
void drawSheet(QPainter &p)
{
    QPainterPath sheet;
    sheet.moveTo(4.5, 2.5);
    sheet.lineTo(13.5, 2.5);
    sheet.lineTo(17.5, 6.5);
    sheet.lineTo(17.5, 21.5);
    sheet.lineTo(4.5, 21.5);
    sheet.closeSubpath();
    p.setPen(QPen(paperEdge, 1));
    p.setBrush(paper);
    p.drawPath(sheet);
    // The sheet's outline cuts its upper right corner from (13.5, 2.5) to (17.5, 6.5); this
    // triangle fills the inner side of the cut as a turned-down corner.
    QPainterPath fold;
    fold.moveTo(13.5, 2.5);
    fold.lineTo(13.5, 6.5);
    fold.lineTo(17.5, 6.5);
    fold.closeSubpath();
    p.setBrush(QColor(0xdf, 0xe5, 0xec));
    p.drawPath(fold);
    p.setPen(QPen(paperLine, 1));
    for (const qreal y : {9.5, 12.5, 15.5})
        p.drawLine(QPointF(7, y), QPointF(15, y));
}

// A round mark on the lower right corner of a sheet.
void drawBadge(QPainter &p, const QColor &colour)
{
    p.setPen(QPen(Qt::white, 1.2));
    p.setBrush(shade(colour, 11.5, 22.5));
    p.drawEllipse(QPointF(17, 17), 5.5, 5.5);
    // Left set on purpose for the caller, which draws its sign on the badge with this pen straight
    // away.
    p.setPen(roundPen(Qt::white, 1.8));
}

void drawNew(QPainter &p)
{
    drawSheet(p);
    drawBadge(p, green);
    // Both strokes are centred on the badge at (17, 17) and reach 3 units each way, within its
    // radius of 5.5.
    p.drawLine(QPointF(17, 14), QPointF(17, 20));
    p.drawLine(QPointF(14, 17), QPointF(20, 17));
}

void drawDelete(QPainter &p)
{
    drawSheet(p);
    drawBadge(p, red);
    p.drawLine(QPointF(15, 15), QPointF(19, 19));
    p.drawLine(QPointF(19, 15), QPointF(15, 19));
}

void drawEdit(QPainter &p)
{
    drawSheet(p);
    // The sheet has to be drawn before this, as the transform applies to all later drawing. The
    // pencil is laid out flat around the origin with its tip at (-9, 0); turned by -45 degrees and
    // moved, the tip lands near (8.1, 19.9), at the lower left.
    p.translate(14.5, 13.5);
    p.rotate(-45);
    p.setPen(QPen(outline, 0.8));
    p.setBrush(amber);
    p.drawRect(QRectF(-5, -2, 10, 4));
    p.setBrush(QColor(0xe8, 0x9a, 0xa8));
    p.drawRect(QRectF(5, -2, 2.5, 4));
    QPainterPath tip;
    tip.moveTo(-5, -2);
    tip.lineTo(-9, 0);
    tip.lineTo(-5, 2);
    tip.closeSubpath();
    p.setBrush(QColor(0xf3, 0xdc, 0xb0));
    p.drawPath(tip);
    p.setBrush(outline);
    p.drawEllipse(QPointF(-8.2, 0), 0.8, 0.8);
}

// Built up in layers: the blue body, then the shutter at the top with its dark slot, then the
// label with two lines.
void drawPost(QPainter &p)
{
    p.setPen(QPen(blue.darker(130), 1));
    p.setBrush(shade(blue, 3, 21));
    p.drawRoundedRect(QRectF(3.5, 3.5, 17, 17), 2, 2);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xdd, 0xe3, 0xea));
    p.drawRect(QRectF(7, 3.5, 10, 6));
    p.setBrush(outline);
    p.drawRect(QRectF(13, 4.5, 2, 4));
    p.setBrush(paper);
    p.drawRoundedRect(QRectF(6, 12.5, 12, 8), 1, 1);
    p.setPen(QPen(paperLine, 1));
    p.drawLine(QPointF(8, 15.5), QPointF(16, 15.5));
    p.drawLine(QPointF(8, 18), QPointF(16, 18));
}

// Directions are in degrees counterclockwise from the right, as in Qt's arcs. The tip lies 3 units
// beyond `end` and the base 1.5 units behind it.
void drawArrowHead(QPainter &p, QPointF end, qreal directionDegrees, const QColor &colour)
{
    const qreal a = qDegreesToRadians(directionDegrees);
    // The sine is negated because y grows downwards. For 180 degrees this gives (-1, 0): with
    // `end` at (6, 8.5) the tip is at (3, 8.5) and the base at x = 7.5, from y = 5 to 12.
    const QPointF along(qCos(a), -qSin(a));
    const QPointF across(-along.y(), along.x());
    QPainterPath head;
    head.moveTo(end + along * 3);
    head.lineTo(end - along * 1.5 + across * 3.5);
    head.lineTo(end - along * 1.5 - across * 3.5);
    head.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    p.drawPath(head);
}

void drawCancel(QPainter &p)
{
    QPainterPath back;
    back.moveTo(8, 8.5);
    back.lineTo(14, 8.5);
    back.cubicTo(20.5, 8.5, 20.5, 19.5, 14, 19.5);
    back.lineTo(8, 19.5);
    p.setPen(roundPen(orange, 2.8));
    p.setBrush(Qt::NoBrush);
    p.drawPath(back);
    drawArrowHead(p, QPointF(6, 8.5), 180, orange);
}

// A quarter-and-more of a circle around the centre with a head at its end.
void drawTurningArrow(QPainter &p, qreal startDegrees, qreal spanDegrees)
{
    const QRectF circle(5, 5, 14, 14);
    QPainterPath arc;
    arc.arcMoveTo(circle, startDegrees);
    arc.arcTo(circle, startDegrees, spanDegrees);
    p.setPen(roundPen(green, 2.6));
    // Needed for the second arrow of drawRefresh: the first one's head leaves a green brush
    // behind, which would fill the open arc.
    p.setBrush(Qt::NoBrush);
    p.drawPath(arc);
    const qreal endDegrees = startDegrees + spanDegrees;
    // The head points along the tangent, a quarter turn from the radius. An arc from 20 spanning
    // 135 ends at 155, so its head points to 245 degrees; a negative span turns the other way.
    drawArrowHead(p, arc.currentPosition(), endDegrees + (spanDegrees > 0 ? 90 : -90), green);
}

void drawRefresh(QPainter &p)
{
    // The arrows are half a turn apart, covering 20 to 155 and 200 to 335 degrees. The two gaps of
    // 45 degrees leave room for the heads.
    drawTurningArrow(p, 20, 135);
    drawTurningArrow(p, 200, 135);
}

void drawTriangle(QPainter &p, QPointF a, QPointF b, QPointF c)
{
    QPainterPath triangle;
    triangle.moveTo(a);
    triangle.lineTo(b);
    triangle.lineTo(c);
    triangle.closeSubpath();
    p.setPen(QPen(blue.darker(130), 1, Qt::SolidLine, Qt::SquareCap, Qt::RoundJoin));
    // Uses the same gradient range as drawBar, so bar and triangle match in tone where they stand
    // side by side.
    p.setBrush(shade(lightBlue, 5, 19));
    p.drawPath(triangle);
}

void drawBar(QPainter &p, qreal x)
{
    p.setPen(QPen(blue.darker(130), 1));
    p.setBrush(shade(lightBlue, 5, 19));
    p.drawRect(QRectF(x, 5.5, 3, 13));
}

void drawSearch(QPainter &p)
{
    p.setPen(roundPen(QColor(0x5b, 0x46, 0x36), 3.4));
    // The handle goes first so that the rim of the glass covers its inner end.
    p.drawLine(QPointF(15, 15), QPointF(20.5, 20.5));
    // The gradient's centre is 2 units up and left of the glass's own centre, which puts the
    // highlight off-centre.
    QRadialGradient glass(QPointF(8.5, 8.5), 7);
    glass.setColorAt(0, Qt::white);
    glass.setColorAt(1, QColor(0xc4, 0xdc, 0xf5));
    p.setPen(QPen(outline, 2));
    p.setBrush(glass);
    p.drawEllipse(QPointF(10.5, 10.5), 6, 6);
}

void drawPrint(QPainter &p)
{
    p.setPen(QPen(paperEdge, 1));
    p.setBrush(paper);
    // The sheet going in is drawn before the body, which hides its lower edge; the sheet coming
    // out is drawn after the body and lies over it.
    p.drawRect(QRectF(7.5, 3.5, 9, 7));
    p.setPen(QPen(outline, 1));
    p.setBrush(shade(QColor(0x9a, 0xa5, 0xb3), 9, 18));
    p.drawRoundedRect(QRectF(3.5, 9.5, 17, 8), 2, 2);
    p.setPen(QPen(paperEdge, 1));
    p.setBrush(paper);
    p.drawRect(QRectF(7.5, 14.5, 9, 6.5));
    p.setPen(QPen(paperLine, 1));
    p.drawLine(QPointF(9.5, 17), QPointF(14.5, 17));
    p.drawLine(QPointF(9.5, 19), QPointF(14.5, 19));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x5c, 0xd0, 0x6c));
    p.drawEllipse(QPointF(17.5, 12), 1, 1);
}

void drawApprove(QPainter &p)
{
    p.setPen(QPen(red.darker(130), 1));
    p.setBrush(shade(red, 3, 21));
    p.drawEllipse(QPointF(12, 12), 8.5, 8.5);
    // An alpha of 170 out of 255 lets about a third of the red show through the inner ring.
    p.setPen(QPen(QColor(255, 255, 255, 170), 0.8));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QPointF(12, 12), 6.5, 6.5);
    p.setPen(roundPen(Qt::white, 2.2));
    QPainterPath tick;
    tick.moveTo(8.3, 12.3);
    tick.lineTo(11, 15);
    tick.lineTo(15.8, 9.2);
    p.drawPath(tick);
}

void drawClose(QPainter &p)
{
    const QColor wood(0xa8, 0x6e, 0x45);
    p.setPen(QPen(wood.darker(140), 1));
    // The dark doorway is painted at full width first. The door leaf then covers it up to x =
    // 10.5, leaving 4 units of opening for the arrow to start in.
    p.setBrush(QColor(0x5e, 0x4a, 0x3c));
    p.drawRect(QRectF(3.5, 2.5, 11, 19));
    QPainterPath door;
    door.moveTo(3.5, 2.5);
    door.lineTo(10.5, 4.5);
    door.lineTo(10.5, 21.5);
    door.lineTo(3.5, 21.5);
    door.closeSubpath();
    p.setBrush(shade(wood, 2, 22));
    p.drawPath(door);
    p.setPen(Qt::NoPen);
    p.setBrush(amber);
    p.drawEllipse(QPointF(8.8, 12.5), 0.9, 0.9);
    p.setPen(roundPen(red, 2.6));
    p.drawLine(QPointF(12.5, 12.5), QPointF(18.5, 12.5));
    drawArrowHead(p, QPointF(19.5, 12.5), 0, red);
}

void draw(QPainter &p, CommandPicture picture)
{
    // There is no default case, so a compiler that checks switches can point out an enumerator
    // added without a picture. A value that matches no case leaves the pixmap transparent.
    switch (picture) {
    case CommandPicture::New:
        return drawNew(p);
    case CommandPicture::Delete:
        return drawDelete(p);
    case CommandPicture::Edit:
        return drawEdit(p);
    case CommandPicture::Post:
        return drawPost(p);
    case CommandPicture::Cancel:
        return drawCancel(p);
    case CommandPicture::Refresh:
        return drawRefresh(p);
    case CommandPicture::First:
        // First and Last mirror each other about x = 12: the bar covers 4.5 to 7.5 here and 16.5
        // to 19.5 there, each one unit away from the triangle's tip.
        drawBar(p, 4.5);
        return drawTriangle(p, {18, 5.5}, {18, 18.5}, {8.5, 12});
    case CommandPicture::Prior:
        return drawTriangle(p, {16.5, 5}, {16.5, 19}, {6.5, 12});
    case CommandPicture::Next:
        return drawTriangle(p, {7.5, 5}, {7.5, 19}, {17.5, 12});
    case CommandPicture::Last:
        drawBar(p, 16.5);
        return drawTriangle(p, {6, 5.5}, {6, 18.5}, {15.5, 12});
    case CommandPicture::Search:
        return drawSearch(p);
    case CommandPicture::Print:
        return drawPrint(p);
    case CommandPicture::Approve:
        return drawApprove(p);
    case CommandPicture::Close:
        return drawClose(p);
    }
}

QPixmap pixmapOf(CommandPicture picture, qreal pixelRatio)
{
    const int side = qRound(commandPictureSize * pixelRatio);
    QPixmap pixmap(side, side);
    // A new pixmap's contents are undefined until filled.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    // Scales by the rounded side, not the nominal size, so the grid fits the pixmap exactly. With
    // a side of 48 the factor is 2, and a point at 4.5 lands on pixel 9.
    painter.scale(side / grid, side / grid);
    draw(painter, picture);
    painter.end();
    // Set after painting has ended: a painter opened on a pixmap that already had a ratio would
    // apply it on top of the scale above.
    pixmap.setDevicePixelRatio(pixelRatio);
    return pixmap;
}

} // namespace

QIcon commandPicture(CommandPicture picture)
{
    QIcon icon;
    // Supplies a pixmap for ordinary and for double density screens, from which QIcon picks the
    // one that suits. Both are painted anew on each call, and QPixmap needs the application object
    // to exist by then.
    for (const qreal ratio : {1.0, 2.0})
        icon.addPixmap(pixmapOf(picture, ratio));
    return icon;
}

} // namespace redeem::framework
