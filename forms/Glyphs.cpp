#include "forms/Glyphs.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <functional>

namespace glyphs {

namespace {

constexpr int kSize = 32; // drawn large, scaled down smoothly by QIcon

QIcon draw(const std::function<void(QPainter&)>& paint) {
    QPixmap pixmap(kSize, kSize);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    paint(p);
    p.end();
    return QIcon(pixmap);
}

void page(QPainter& p, const QRectF& r) {
    p.setPen(QPen(QColor(90, 90, 90), 1.5));
    p.setBrush(Qt::white);
    p.drawRect(r);
    p.setPen(QPen(QColor(150, 150, 150), 1.5));
    for (qreal y = r.top() + 5; y < r.bottom() - 3; y += 4)
        p.drawLine(QPointF(r.left() + 4, y), QPointF(r.right() - 4, y));
}

void arrow(QPainter& p, QPointF from, QPointF to, const QColor& color) {
    p.setPen(QPen(color, 4, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(from, to);
    const QPointF dir = (to - from) / std::hypot(to.x() - from.x(), to.y() - from.y());
    const QPointF normal(-dir.y(), dir.x());
    QPainterPath head;
    head.moveTo(to + dir * 5);
    head.lineTo(to - dir * 3 + normal * 6);
    head.lineTo(to - dir * 3 - normal * 6);
    head.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    p.drawPath(head);
}

} // namespace

QIcon Preview() {
    return draw([](QPainter& p) {
        page(p, QRectF(3, 2, 19, 25));
        p.setPen(QPen(QColor(60, 60, 60), 4, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(22, 22), QPointF(29, 29));
        p.setPen(QPen(QColor(30, 60, 140), 2.5));
        p.setBrush(QColor(200, 225, 255, 200));
        p.drawEllipse(QPointF(17, 17), 7, 7);
    });
}

QIcon Print() {
    return draw([](QPainter& p) {
        page(p, QRectF(8, 2, 16, 14));
        p.setPen(QPen(QColor(60, 60, 60), 1.5));
        p.setBrush(QColor(170, 170, 180));
        p.drawRoundedRect(QRectF(2, 13, 28, 12), 3, 3);
        p.setBrush(Qt::white);
        p.drawRect(QRectF(8, 21, 16, 9));
        p.setBrush(QColor(60, 170, 60));
        p.setPen(Qt::NoPen);
        p.drawEllipse(QPointF(26, 17), 1.5, 1.5);
    });
}

QIcon Exit() {
    return draw([](QPainter& p) {
        p.setPen(QPen(QColor(80, 50, 20), 1.5));
        p.setBrush(QColor(230, 230, 230));
        p.drawRect(QRectF(4, 2, 16, 28));
        p.setBrush(QColor(160, 100, 45));
        QPolygonF door;
        door << QPointF(4, 2) << QPointF(14, 6) << QPointF(14, 31) << QPointF(4, 30);
        p.drawPolygon(door);
        arrow(p, QPointF(17, 16), QPointF(25, 16), QColor(200, 40, 30));
    });
}

QIcon Export() {
    return draw([](QPainter& p) {
        page(p, QRectF(3, 3, 18, 25));
        arrow(p, QPointF(14, 20), QPointF(24, 10), QColor(40, 140, 60));
    });
}

QIcon Send() {
    return draw([](QPainter& p) {
        p.setPen(QPen(QColor(70, 70, 70), 1.5));
        p.setBrush(QColor(250, 240, 200));
        const QRectF r(2, 7, 28, 19);
        p.drawRect(r);
        p.drawLine(r.topLeft(), QPointF(16, 18));
        p.drawLine(r.topRight(), QPointF(16, 18));
    });
}

QIcon Search() {
    return draw([](QPainter& p) {
        p.setPen(QPen(QColor(60, 60, 60), 5, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(19, 19), QPointF(28, 28));
        p.setPen(QPen(QColor(30, 60, 140), 3));
        p.setBrush(QColor(200, 225, 255, 220));
        p.drawEllipse(QPointF(13, 13), 9, 9);
    });
}

QIcon SelectAll() {
    return draw([](QPainter& p) {
        p.setPen(QPen(QColor(90, 90, 90), 1.5));
        p.setBrush(Qt::white);
        p.drawRect(QRectF(3, 3, 26, 26));
        for (int row = 0; row < 3; ++row) {
            const qreal y = 10 + row * 7;
            p.setPen(QPen(QColor(30, 140, 50), 2.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            QPainterPath tick;
            tick.moveTo(6, y);
            tick.lineTo(8.5, y + 2.5);
            tick.lineTo(12.5, y - 2.5);
            p.drawPath(tick);
            p.setPen(QPen(QColor(120, 120, 120), 2, Qt::SolidLine, Qt::RoundCap));
            p.drawLine(QPointF(16, y), QPointF(25, y));
        }
    });
}

QIcon Ok() {
    return draw([](QPainter& p) {
        QPainterPath tick;
        tick.moveTo(5, 17);
        tick.lineTo(13, 25);
        tick.lineTo(27, 7);
        p.setPen(QPen(QColor(30, 140, 50), 5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawPath(tick);
    });
}

} // namespace glyphs
