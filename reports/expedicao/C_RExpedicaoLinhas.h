#pragma once

#include "forms/C_Form5.h"

class QFrame;

namespace db {
class TDataSource;
class TQuery;
} // namespace db

namespace ui {
class TDBGrid;
class TSpeedButton;
} // namespace ui

// The product-line picker's window definition: its caption, the toolbar
// buttons "Selecionar &Tudo" and "&Ok" beside the inherited "&Sair", and the
// grid of every product line, several of which can be marked at once. No
// behaviour of its own (TF_RExpedicaoLinhas binds the handlers).
//
// The grid marks rows as the classic grid does: a click marks the clicked row
// only, Ctrl+click marks or unmarks one more, Shift+click and Shift+arrows
// mark a range; the arrow keys alone move without marking, and Space marks or
// unmarks the current row.
class TCF_RExpedicaoLinhas : public TF_Single_Form5 {
    Q_OBJECT
public:
    explicit TCF_RExpedicaoLinhas(QWidget* parent = nullptr);
    ~TCF_RExpedicaoLinhas() override;

    // Components.
    QFrame* ToolButton1; // divider after "&Sair"
    ui::TSpeedButton* SpeedButton1;
    ui::TSpeedButton* SpeedButton2;
    ui::TDBGrid* DBGrid1;
    db::TDataSource* DS_Linhas;
    db::TQuery* Q_Linhas;

private:
    void buildGrid();
    void applyColumns();
};
