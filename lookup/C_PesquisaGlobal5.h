#pragma once

#include "ui/Form.h"

#include <QList>
#include <QString>
#include <QVariant>

class QAction;
class QComboBox;
class QFrame;
class QLineEdit;
class QMenu;
class QRadioButton;

namespace db {
class TDataSource;
class TQuery;
} // namespace db

namespace ui {
class TDBGrid;
class TSpeedButton;
class TToolBar;
} // namespace ui

// A named parameter of the caller's SELECT and its value (its type follows the
// variant: a double binds as a number).
struct TPesquisaParam {
    QString Name; // without the colon
    QVariant Value;
};
using TPesquisaParams = QList<TPesquisaParam>;

// How the search dialog presents its list.
enum pgStyle {
    pgSingle = 0,     // the list only
    pgWordSearch = 1, // the list with the word-search panel
};

// The shared search dialog: lists the rows of a caller's SELECT on "Data_Base",
// narrows them by a word search on one column, re-sorts them by a click on a
// column title, and returns one value of the row the user confirms.
//
//     QVariant code = F_PesquisaGlobal5->Open(sql, 1, 2, 3, pgWordSearch, {});
//     if (!code.isNull()) ... // the first column of the confirmed row
//
// The caller's SELECT is wrapped as a subquery, so the search and the ordering
// name its output columns (aliases included) as quoted identifiers. The text
// the user types is always a bound value, never part of the SQL. The grid
// fetches rows as it scrolls, so a big list shows at once.
//
// Keys follow the context menus: in the search field Enter searches (and moves
// to the list); anywhere else Enter confirms; F3 searches again (not in list
// mode); Esc cancels. The search text, the case choice and whether "Localizar"
// is enabled carry over from one call to the next.
class TF_PesquisaGlobal5 : public ui::Form {
    Q_OBJECT
public:
    explicit TF_PesquisaGlobal5(QWidget* parent = nullptr);
    ~TF_PesquisaGlobal5() override;

    // Shows the rows of SQL and returns the value of column ResultField
    // (1-based) of the confirmed row; Null when the user cancels or closes the
    // window, or confirms an empty list. DefaultField (1-based, over all the
    // query's columns) and DefaultOperator (1-based, in the comparison list)
    // preselect the search; values outside the lists leave no selection.
    // OrderField, when not empty, is the output column the list starts ordered
    // by. Params bind the caller's own parameters (:NAME in SQL) for this
    // call; they keep their values through the searches and re-sorts, and
    // every parameter of SQL must be given (the search's own name is taken).
    // A SELECT that fails to open, a parameter without a value or not in the
    // SELECT, or a ResultField the query does not have, fails before the
    // window is shown.
    QVariant Open(const QString& SQL, int ResultField, int DefaultField, int DefaultOperator,
                  pgStyle Style, const QString& OrderField, const TPesquisaParams& Params = {});

    // The comparison that follows the column expression in the search
    // condition, and the value bound to its parameter. Exception for a caption
    // that is not one of the comparison list.
    struct TPredicado {
        QString Comparacao; // " LIKE :VALOR_PESQUISA"
        QString Valor;      // "%ab%"
    };
    static TPredicado Predicado(const QString& operador, const QString& valor);

    // The name of the search value's parameter (without the colon).
    static const QString& SearchParamName();
    // A column name as a double-quoted identifier, inner double quotes doubled.
    static QString QuotedIdentifier(const QString& name);

    // 1 in word-search mode, 0 in list mode (set by Open, read on show).
    int Tag() const { return tag_; }
    void SetTag(int tag) { tag_ = tag; }

    // Components.
    QWidget* Panel_ToolBar;
    QWidget* Panel_TopToolBar;
    ui::TToolBar* ToolBar2;
    QFrame* Bevel_Panel;
    ui::TSpeedButton* B_OK;
    ui::TSpeedButton* B_Cancela;
    QFrame* ToolButton2;
    QWidget* Panel2;
    ui::TSpeedButton* B_Localiza;
    ui::TSpeedButton* B_Tabela;
    QWidget* Panel1;
    QComboBox* ComboBox1;
    QComboBox* ComboBox2;
    QLineEdit* Word_Search;
    QRadioButton* RadioMaiuscula;
    QRadioButton* RadioMinuscula;
    QRadioButton* RadioIdentico;
    ui::TDBGrid* DBGrid1;
    db::TDataSource* DataSource1;
    db::TQuery* Query;
    QMenu* PopupMenu1;
    QAction* Pesquisar1;
    QAction* N1;
    QAction* OK1;
    QAction* Cancela1;
    QMenu* PopupMenu2;
    QAction* Localizar1;

    // Handlers bound by the window's definition.
    virtual void QueryAfterOpen(db::TQuery& DataSet);
    virtual void B_OKClick(QObject* Sender);
    virtual void B_CancelaClick(QObject* Sender);
    virtual void B_LocalizaClick(QObject* Sender);
    virtual void DBGrid1DblClick(QObject* Sender);
    // Column: the clicked column of the query (0-based field index).
    virtual void DBGrid1TitleClick(int Column);
    virtual void Word_SearchChange(QObject* Sender);
    virtual void Word_SearchKeyDown(QObject* Sender, int& Key, Qt::KeyboardModifiers Shift);
    virtual void Pesquisar1Click(QObject* Sender);
    virtual void OK1Click(QObject* Sender);
    virtual void Cancela1Click(QObject* Sender);
    virtual void Localizar1Click(QObject* Sender);

protected:
    void FormShow() override;
    // Context-menu shortcuts: the menu of the focused control acts first, then
    // the window's.
    void FormKeyDown(int& key, Qt::KeyboardModifiers shift) override;

private:
    void buildToolBar();
    void buildSearchPanel(QWidget* client);
    void buildGrid(QWidget* client);
    void buildMenus();
    void checkSearchChoices();
    void fillColumnList(int defaultField);
    void sizeColumns();
    void syncGridToQuery(int row);

    int tag_ = 0;
};

// The module's one search dialog, created at start-up and freed at release.
extern TF_PesquisaGlobal5* F_PesquisaGlobal5;
