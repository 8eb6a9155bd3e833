#include "U_RExpedicaoLinhas.h"

#include "db/Query.h"
#include "ui/DBGrid.h"
#include "ui/Dispatch.h"
#include "ui/SpeedButton.h"

#include <QItemSelectionModel>
#include <QLineEdit>
#include <QScopeGuard>
#include <algorithm>

TF_RExpedicaoLinhas::TF_RExpedicaoLinhas(QLineEdit* lineField, QWidget* parent)
    : TCF_RExpedicaoLinhas(parent), lineField_(lineField) {
    SpeedButton1->OnClick = ui::Method(this, &TF_RExpedicaoLinhas::SpeedButton1Click);
    SpeedButton2->OnClick = ui::Method(this, &TF_RExpedicaoLinhas::SpeedButton2Click);
}

TF_RExpedicaoLinhas::~TF_RExpedicaoLinhas() = default;

void TF_RExpedicaoLinhas::FormShow() {
    Q_Linhas->Close();
    Q_Linhas->Open();
}

void TF_RExpedicaoLinhas::SpeedButton1Click(QObject*) {
    Q_Linhas->First();
    // Every row, to the last: the grid holds them all once the query has them.
    Q_Linhas->Last();
    QAbstractItemModel* rows = DBGrid1->model();
    if (rows->rowCount() == 0)
        return;
    const QItemSelection all(rows->index(0, 0),
                             rows->index(rows->rowCount() - 1, rows->columnCount() - 1));
    DBGrid1->selectionModel()->select(all, QItemSelectionModel::Select | QItemSelectionModel::Rows);
    DBGrid1->selectionModel()->setCurrentIndex(rows->index(rows->rowCount() - 1, 0),
                                               QItemSelectionModel::NoUpdate);
}

void TF_RExpedicaoLinhas::SpeedButton2Click(QObject*) {
    QList<int> marked;
    for (const QModelIndex& row : DBGrid1->selectionModel()->selectedRows())
        marked << row.row();
    std::sort(marked.begin(), marked.end());
    QString codes;
    for (int i = 0; i < marked.size(); ++i) {
        Q_Linhas->SetRecNo(marked[i] + 1);
        if (i > 0)
            codes += QLatin1Char(',');
        codes += Q_Linhas->FieldByName(QStringLiteral("CODIGO_LINHA")).AsString();
    }
    if (lineField_)
        lineField_->setText(codes);
    Close();
}

void SelecionaLinhas(QWidget* owner, QLineEdit* lineField) {
    auto* picker = ui::NewForm<TF_RExpedicaoLinhas>(lineField, owner);
    const auto release = qScopeGuard([picker] { picker->Release(); });
    picker->ShowModal();
}
