#pragma once

#include "ui/Form.h"

#include <QString>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QRadioButton;
class QSpinBox;

namespace report {

struct PrintOptions {
    QString printerName;    // empty: the default printer
    QString outputFileName; // not empty: print to this PDF file
    int copies = 1;
    int fromPage = 0, toPage = 0; // 0, 0: every page
};

// Asks where and what to print. Runs through the modal seam; widgets carry
// object names so that a script can fill them in.
class PrintDialog : public ui::Form {
    Q_OBJECT
public:
    // currentPage 0: there is no current page to offer; pageCount 0: unknown.
    PrintDialog(int currentPage, int pageCount, QWidget* parent = nullptr);

    PrintOptions Options() const;

    // Shows the dialog; false when the user cancels.
    static bool Ask(PrintOptions& options, int currentPage, int pageCount);

protected:
    void FormKeyDown(int& key, Qt::KeyboardModifiers shift) override;

private:
    void accept();

    int currentPage_;
    QComboBox* printer_;
    QCheckBox* toFile_;
    QLineEdit* fileName_;
    QRadioButton* all_;
    QRadioButton* current_;
    QRadioButton* range_;
    QSpinBox* from_;
    QSpinBox* to_;
    QSpinBox* copies_;
};

} // namespace report
