#include "forms/FormParts.h"

#include "ui/DBGrid.h"
#include "ui/Form.h"
#include "ui/GridView.h"
#include "ui/Keys.h"
#include "ui/SpeedButton.h"
#include "ui/ToolBar.h"

#include <QFrame>
#include <QIcon>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QVBoxLayout>

namespace formparts {

namespace {

void paintWhite(QWidget* widget) {
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, Qt::white);
    widget->setPalette(palette);
    widget->setAutoFillBackground(true);
}

// The view a focused widget belongs to: scroll areas hand the focus of their
// viewport to themselves, but be safe about a viewport reported on its own.
QWidget* controlOf(QWidget* focus) {
    if (focus && !qobject_cast<QAbstractScrollArea*>(focus))
        if (auto* area = qobject_cast<QAbstractScrollArea*>(focus->parentWidget()))
            if (area->viewport() == focus)
                return area;
    return focus;
}

} // namespace

ToolBarStrip BuildToolBarStrip(QWidget* window) {
    ToolBarStrip strip{};
    strip.panel = new QWidget(window);
    strip.panel->setObjectName(QStringLiteral("Panel_ToolBar"));
    strip.panel->setFixedHeight(37);
    paintWhite(strip.panel);

    strip.top = new QWidget(strip.panel);
    strip.top->setObjectName(QStringLiteral("Panel_TopToolBar"));
    strip.top->setFixedHeight(5);
    paintWhite(strip.top);

    strip.bar = new ui::TToolBar(strip.panel);
    strip.bar->setObjectName(QStringLiteral("ToolBar1"));
    strip.bar->setFixedHeight(29);
    paintWhite(strip.bar);

    strip.bevel = new QFrame(strip.panel);
    strip.bevel->setObjectName(QStringLiteral("Bevel_Panel"));
    strip.bevel->setFrameShape(QFrame::HLine);
    strip.bevel->setFrameShadow(QFrame::Sunken);
    strip.bevel->setFixedHeight(3);

    auto* inside = new QVBoxLayout(strip.panel);
    inside->setContentsMargins(0, 0, 0, 0);
    inside->setSpacing(0);
    inside->addWidget(strip.top);
    inside->addWidget(strip.bar);
    inside->addWidget(strip.bevel);

    strip.client = new QWidget(window);
    strip.client->setObjectName(QStringLiteral("ClientArea"));

    auto* outside = new QVBoxLayout(window);
    outside->setContentsMargins(0, 0, 0, 0);
    outside->setSpacing(0);
    outside->addWidget(strip.panel);
    outside->addWidget(strip.client, 1);
    return strip;
}

void ApplySuiteFont(QWidget* widget) {
    QFont font = widget->font();
    // Built at run time, not as literals: Qt's font cache keeps these names
    // and outlives the module when the host unloads it.
    font.setFamilies({QString::fromLatin1("MS Sans Serif"), QString::fromLatin1("Liberation Sans"),
                      QString::fromLatin1("DejaVu Sans")});
    font.setPixelSize(11);
    widget->setFont(font);
}

ui::TSpeedButton* MakeToolButton(QWidget* parent, const char* name, const QString& caption,
                                 const QString& hint, const QIcon& glyph) {
    auto* button = new ui::TSpeedButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->SetCaption(caption);
    button->SetHint(hint);
    button->setIcon(glyph);
    button->setIconSize(QSize(14, 14));
    button->setFixedSize(65, 26);
    QFont font = button->font();
    font.setBold(true);
    button->setFont(font);
    QPalette palette = button->palette();
    palette.setColor(QPalette::ButtonText, QColor(0, 0, 128));
    button->setPalette(palette);
    return button;
}

void HandleEnterKey(ui::Form& window, QChar& key, bool gridViewKeepsEnter) {
    if (key != QChar(ui::kEnter))
        return;
    QWidget* active = controlOf(window.ActiveControl());
    if (auto* grid = qobject_cast<ui::TDBGrid*>(active)) {
        if (const int columns = int(grid->Columns().size()); columns > 0) {
            const int next = grid->SelectedIndex() + 1;
            grid->SetSelectedIndex(next < columns ? next : 0);
        }
        return;
    }
    if (qobject_cast<QPlainTextEdit*>(active) || qobject_cast<QTextEdit*>(active))
        return;
    if (gridViewKeepsEnter && qobject_cast<ui::TGridView*>(active))
        return;
    key = QChar();
    window.SelectNextControl();
}

} // namespace formparts
