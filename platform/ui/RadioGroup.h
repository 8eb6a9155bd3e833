#pragma once

#include "ui/Events.h"

#include <QGroupBox>
#include <QStringList>
#include <vector>

class QButtonGroup;
class QGridLayout;
class QRadioButton;

namespace ui {

// A group of radio buttons under a caption (the group box's title), one item
// chosen at a time; ItemIndex -1 is none. Items fill the columns top to bottom,
// left to right. Borderless, it shows neither frame nor caption.
//
// Events, as properties:
//  - OnClick: the user clicked an item (mouse or keyboard), also the one
//    already chosen;
//  - Properties.OnChange: the chosen item changed, whoever changed it (the
//    user or code setting ItemIndex); it runs before OnClick.
//
// The properties are also Qt properties, so a form definition (.ui) can set
// them: "Items", "Columns", "ItemIndex", "Borderless".
class TRadioGroup : public QGroupBox {
    Q_OBJECT
    Q_PROPERTY(QStringList Items READ Items WRITE SetItems)
    Q_PROPERTY(int Columns READ Columns WRITE SetColumns)
    Q_PROPERTY(int ItemIndex READ ItemIndex WRITE SetItemIndex)
    Q_PROPERTY(bool Borderless READ Borderless WRITE SetBorderless)
public:
    explicit TRadioGroup(QWidget* parent = nullptr);

    QStringList Items() const { return items_; }
    void SetItems(const QStringList& items);
    int Columns() const { return columns_; }
    void SetColumns(int columns);
    int ItemIndex() const { return index_; }
    // Chooses an item (-1: none); runs Properties.OnChange when that changes it.
    // An index beyond the items is kept for items given later.
    void SetItemIndex(int index);
    bool Borderless() const { return borderless_; }
    void SetBorderless(bool borderless);

    QString Caption() const { return title(); }
    void SetCaption(const QString& caption) { setTitle(caption); }

    // The button of an item, for tests and for the window's focus.
    QRadioButton* Button(int index) const;

    TNotifyEvent OnClick;
    struct {
        TNotifyEvent OnChange;
    } Properties;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void rebuild();
    void arrange();
    void chosen(int index);

    QStringList items_;
    int columns_ = 1;
    int index_ = -1;
    bool borderless_ = false;
    bool setting_ = false;
    QButtonGroup* group_;
    QGridLayout* layout_;
    std::vector<QRadioButton*> buttons_;
};

} // namespace ui
