#pragma once

#include <QString>
#include <functional>

class QWidget;

namespace ui {

class Form;
class ProgressScope;

// Results of modal windows and message boxes, with the classic numbering.
enum ModalResult : int {
    mrNone = 0,
    mrOk = 1,
    mrCancel = 2,
    mrAbort = 3,
    mrRetry = 4,
    mrIgnore = 5,
    mrYes = 6,
    mrNo = 7,
    mrAll = 8,
    mrNoToAll = 9,
    mrYesToAll = 10,
};

enum class MsgIcon { None, Warning, Error, Information, Confirmation };

// Buttons of a message box, combinable.
enum MsgButton : int {
    mbYes = 1 << 0,
    mbNo = 1 << 1,
    mbOK = 1 << 2,
    mbCancel = 1 << 3,
    mbAbort = 1 << 4,
    mbRetry = 1 << 5,
    mbIgnore = 1 << 6,
    mbAll = 1 << 7,
    mbNoToAll = 1 << 8,
    mbYesToAll = 1 << 9,
};

struct MessageRequest {
    QString text;
    QString caption; // empty: the standard caption of the icon
    MsgIcon icon = MsgIcon::None;
    int buttons = mbOK;
};

// A file dialog that asks where to save.
struct SaveFileRequest {
    QString caption;
    QString suggestedName; // a path or a bare file name
    QString filter;        // "PDF (*.pdf)"
    QString defaultSuffix; // "pdf": added when the name typed has none
};

// Everything modal goes through one object: message boxes and modal windows.
// The real one runs Qt dialogs and modal event loops; tests install a scripted
// one that answers without a person.
class ModalHandler {
public:
    virtual ~ModalHandler() = default;
    // Returns the ModalResult of the pressed button.
    virtual int MessageBox(const MessageRequest& request) = 0;
    // Shows the window modally and returns its ModalResult once it closes.
    virtual int ShowModal(Form& form) = 0;
    // The file name chosen in a save dialog; empty when the user cancels.
    virtual QString SaveFileName(const SaveFileRequest& request);

    // Long work with a progress window (ui/Progress.h), in this order:
    // BeginProgress when the scope starts (nothing shown yet); ShowProgress
    // once its window exists (scope.Window()), to show it modally;
    // PollProgress while the work goes on, to keep the window painted and let
    // the user press "Cancelar"; EndProgress when the scope ends, shown or not.
    // The real handler shows the window application-modal and lets only that
    // window's events run while polling.
    virtual void BeginProgress(ProgressScope& scope);
    virtual void ShowProgress(ProgressScope& scope);
    virtual void PollProgress(ProgressScope& scope);
    virtual void EndProgress(ProgressScope& scope);
};

// The handler in force: the one installed, else the real one.
ModalHandler& Modal();
// Installs a handler (nullptr: back to the real one). Returns the previous one.
ModalHandler* SetModalHandler(ModalHandler* handler);

// Message box through the seam. Captions default to the standard ones
// ("Warning", "Error", "Information", "Confirm"), through the translator
// installed by the language layer, if any.
int MessageDlg(const QString& text, MsgIcon icon, int buttons, const QString& caption = {});
// A plain message box with one OK button and no icon.
void ShowMessage(const QString& text);
// A save dialog through the seam; empty when cancelled.
QString GetSaveFileName(const SaveFileRequest& request);

// Standard captions and button texts of message boxes; the language layer
// replaces these to translate them.
struct DialogTexts {
    QString warning = QStringLiteral("Warning");
    QString error = QStringLiteral("Error");
    QString information = QStringLiteral("Information");
    QString confirm = QStringLiteral("Confirm");
    QString yes = QStringLiteral("&Yes");
    QString no = QStringLiteral("&No");
    QString ok = QStringLiteral("OK");
    QString cancel = QStringLiteral("Cancel");
    QString abort = QStringLiteral("&Abort");
    QString retry = QStringLiteral("&Retry");
    QString ignore = QStringLiteral("&Ignore");
    QString all = QStringLiteral("&All");
    QString noToAll = QStringLiteral("N&o to All");
    QString yesToAll = QStringLiteral("Yes to &All");
    QString help = QStringLiteral("&Help");
};
DialogTexts& CurrentDialogTexts();
QString CaptionFor(MsgIcon icon);

// The title a message box shows: the request's caption when it has one, else
// the caption of the window the user is in, else the product's name. Never a
// word of its own ("Error") in another language than the window's, nor the
// name of the program file.
QString MessageBoxTitle(const MessageRequest& request);
// The product's name, for boxes shown with no window of it active.
QString ProductName();
void SetProductName(const QString& name);

} // namespace ui
