#include "forms/U_Erro.h"

#include "db/Query.h"
#include "forms/FormParts.h"
#include "forms/U_ProcessarContabilizacaoInconsistencia.h"
#include "ui/Application.h"
#include "ui/Dispatch.h"
#include "ui/SpeedButton.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QLinearGradient>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QPointer>
#include <exception>
#include <memory>

TF_Erro* F_Erro = nullptr;

namespace {

const QColor kNavy(0, 0, 128);
const QString kDataBase = QStringLiteral("Data_Base");

// The window's background: white, a soft blue band on the left, and a thin
// navy edge so the borderless window stands out from what lies behind it.
QPixmap drawBackground(const QSize& size) {
    QPixmap picture(size);
    picture.fill(Qt::white);
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient band(0, 0, 0, size.height());
    band.setColorAt(0, QColor(214, 226, 246));
    band.setColorAt(1, QColor(176, 196, 232));
    p.fillRect(QRect(0, 0, 145, size.height()), band);
    p.setPen(QPen(QColor(150, 170, 210), 1));
    p.drawLine(145, 0, 145, size.height());

    // Soft rings across the band, cut by its edge.
    p.save();
    p.setClipRect(QRect(0, 0, 145, size.height()));
    p.setBrush(Qt::NoBrush);
    for (int i = 0; i < 4; ++i) {
        p.setPen(QPen(QColor(255, 255, 255, 110 - 20 * i), 10));
        const qreal r = 40 + 26 * i;
        p.drawEllipse(QPointF(30, size.height() - 30), r, r);
    }
    p.restore();

    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(kNavy, 1));
    p.drawRect(QRectF(0.5, 0.5, size.width() - 1, size.height() - 1));
    return picture;
}

// The small picture above the message: a speech balloon with an exclamation
// mark.
QPixmap drawBalloon() {
    QPixmap picture(53, 57);
    picture.fill(Qt::transparent);
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath balloon;
    balloon.addRoundedRect(QRectF(3, 3, 47, 38), 9, 9);
    QPainterPath tail;
    tail.moveTo(14, 38);
    tail.lineTo(10, 54);
    tail.lineTo(28, 39);
    tail.closeSubpath();
    balloon = balloon.united(tail);
    QLinearGradient fill(0, 3, 0, 54);
    fill.setColorAt(0, QColor(255, 214, 90));
    fill.setColorAt(1, QColor(240, 160, 30));
    p.setBrush(fill);
    p.setPen(QPen(QColor(170, 100, 10), 2));
    p.drawPath(balloon);
    p.setPen(Qt::NoPen);
    p.setBrush(kNavy);
    p.drawRoundedRect(QRectF(23.5, 9, 6, 20), 3, 3);
    p.drawEllipse(QPointF(26.5, 34), 3.4, 3.4);
    return picture;
}

bool isEnterKey(int key) {
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

// A failure of the presenter's own work, told with what it was doing.
[[noreturn]] void failWith(const QString& doing, std::exception_ptr error) {
    throw Exception(doing + QStringLiteral(": ") + ui::ToException(error).Message());
}

void runBlock(const QString& block) {
    db::TQuery query;
    query.SetDatabaseName(kDataBase);
    query.SQL().Add(block);
    query.ExecSQL();
}

} // namespace

TF_Erro::TF_Erro(QWidget* parent) : ui::Form(parent) {
    setObjectName(QStringLiteral("F_Erro"));
    setWindowTitle(QStringLiteral("Mensagem"));
    // No border, no title bar, so no close box either.
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    formparts::ApplySuiteFont(this);
    SetBorderStyle(ui::BorderStyle::Single);
    SetClientSize(479, 208);
    SetCenteredOnScreen(true);
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    setPalette(white);
    setAutoFillBackground(true);

    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setGeometry(0, 0, 479, 208);
    Image1->setPixmap(drawBackground(QSize(479, 208)));
    Image2 = new QLabel(this);
    Image2->setObjectName(QStringLiteral("Image2"));
    Image2->setGeometry(159, 9, 53, 57);
    Image2->setPixmap(drawBalloon());

    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setGeometry(159, 71, 305, 90);
    Memo1->setReadOnly(true);
    Memo1->setFrameShape(QFrame::NoFrame);
    Memo1->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    QPalette navy = Memo1->palette();
    navy.setColor(QPalette::Text, kNavy);
    navy.setColor(QPalette::Base, Qt::white);
    Memo1->setPalette(navy);
    Memo1->document()->setDocumentMargin(2);
    Memo1->setCursorWidth(0); // selectable, but no blinking caret in a message
    Memo1->setContextMenuPolicy(Qt::CustomContextMenu);

    SpeedButton1 = new ui::TSpeedButton(this);
    SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    SpeedButton1->SetCaption(QStringLiteral("&OK"));
    SpeedButton1->setToolButtonStyle(Qt::ToolButtonTextOnly);
    SpeedButton1->setGeometry(270, 169, 100, 25);
    SpeedButton1->setCursor(Qt::PointingHandCursor);
    QFont bold = SpeedButton1->font();
    bold.setBold(true);
    SpeedButton1->setFont(bold);
    QPalette buttonText = SpeedButton1->palette();
    buttonText.setColor(QPalette::ButtonText, kNavy);
    SpeedButton1->setPalette(buttonText);
    SpeedButton1->OnClick = ui::Method(this, &TF_Erro::SpeedButton1Click);

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    Copiarinformaestcnicas1 = PopupMenu1->addAction(QStringLiteral("Copiar informações técnicas"));
    Copiarinformaestcnicas1->setObjectName(QStringLiteral("Copiarinformaestcnicas1"));
    Fechar1 = PopupMenu1->addAction(QStringLiteral("Fechar"));
    Fechar1->setObjectName(QStringLiteral("Fechar1"));
    // Shown in the menu; the window routes the key itself (FormKeyDown).
    Fechar1->setShortcut(QKeySequence(Qt::Key_Enter));
    Fechar1->setShortcutContext(Qt::WidgetShortcut);
    ui::Connect(Copiarinformaestcnicas1, &QAction::triggered, this,
                [this](bool) { Copiarinformaestcnicas1Click(Copiarinformaestcnicas1); });
    ui::Connect(Fechar1, &QAction::triggered, this, [this](bool) { SpeedButton1Click(Fechar1); });
    ui::Connect(Memo1, &QWidget::customContextMenuRequested, this,
                [this](const QPoint& at) { PopupMenu1->popup(Memo1->mapToGlobal(at)); });

    SetKeyPreview(true);
}

TF_Erro::~TF_Erro() = default;

QString TF_Erro::BlocoGravaInconsistencia() {
    return QStringLiteral("BEGIN") +
           QStringLiteral("  KORVU_FIS.PKG_INCONSISTENCIA_CONTABIL.grava_inconsistencia;") +
           QStringLiteral("END;");
}

QString TF_Erro::BlocoZeraInconsistencia() {
    return QStringLiteral("BEGIN") +
           QStringLiteral("  KORVU_FIS.PKG_INCONSISTENCIA_CONTABIL.zera_inconsistencia;") +
           QStringLiteral("  DELETE KORVU_FIS.INCONSISTENCIA_CONTABILIZACAO;") +
           QStringLiteral("END;");
}

void TF_Erro::Translate(QObject*, const Exception& E) {
    if (E.Message().contains(QLatin1String("CTB_ONLINE")))
        ProcessaInconsistenciaContabil();
    else
        TraduzMensagem(E);
}

void TF_Erro::TraduzMensagem(const Exception& E) {
    sMensagemTecnica = E.Message();
    QString text;
    try {
        auto query = std::make_unique<db::TQuery>(this);
        query->SetDatabaseName(kDataBase);
        query->SQL().Add(
            QStringLiteral("select korvu.pkg_erro.mensagem_erro(:1) mensagem from dual"));
        query->ParamByName(QStringLiteral("1")).SetAsString(E.Message());
        query->Open();
        text = query->FieldByName(QStringLiteral("mensagem")).AsString();
    } catch (...) {
        failWith(QStringLiteral("A mensagem deste erro não pôde ser obtida do servidor"),
                 std::current_exception());
    }
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    Memo1->setPlainText(text);
    ShowModal();
}

void TF_Erro::ProcessaInconsistenciaContabil() {
    try {
        runBlock(BlocoGravaInconsistencia());
    } catch (...) {
        failWith(QStringLiteral("As inconsistências contábeis não puderam ser gravadas"),
                 std::current_exception());
    }

    std::exception_ptr listing;
    QPointer<TF_ProcessarContabilizacaoInconsistencia> window;
    try {
        if (auto* app = ui::Application::Instance())
            window = app->CreateForm<TF_ProcessarContabilizacaoInconsistencia>();
        else
            window = ui::NewForm<TF_ProcessarContabilizacaoInconsistencia>();
        window->Q_Inconsistencia->Close();
        window->Q_Inconsistencia->Open();
        if (!window->Q_Inconsistencia->IsEmpty())
            window->ShowModal();
    } catch (...) {
        listing = std::current_exception();
    }

    // The window goes and the server forgets the inconsistencies whatever
    // happened above.
    if (window)
        window->Release();
    std::exception_ptr cleanup;
    try {
        runBlock(BlocoZeraInconsistencia());
    } catch (...) {
        cleanup = std::current_exception();
    }

    if (listing && cleanup)
        throw Exception(
            QStringLiteral("As inconsistências contábeis não puderam ser listadas: %1\n"
                           "Também não puderam ser apagadas no servidor: %2")
                .arg(ui::ToException(listing).Message(), ui::ToException(cleanup).Message()));
    if (listing)
        failWith(QStringLiteral("As inconsistências contábeis não puderam ser listadas"), listing);
    if (cleanup)
        failWith(
            QStringLiteral("As inconsistências contábeis não puderam ser apagadas no servidor"),
            cleanup);
}

QString TF_Erro::MemoText() const {
    QString text = Memo1->toPlainText();
    text.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
    return text;
}

QString TF_Erro::InformacoesTecnicas() const {
    const QString crlf = QStringLiteral("\r\n");
    return QStringLiteral("****** Mensagem Exibida ******") + crlf + MemoText() + crlf + crlf +
           QStringLiteral("****** Mensagem Técnica ******") + crlf + sMensagemTecnica + crlf;
}

void TF_Erro::SpeedButton1Click(QObject*) {
    SetModalResult(ui::mrOk);
}

void TF_Erro::Copiarinformaestcnicas1Click(QObject*) {
    QGuiApplication::clipboard()->setText(InformacoesTecnicas());
}

void TF_Erro::FormShow() {
    Memo1->setFocus(Qt::OtherFocusReason);
    Memo1->moveCursor(QTextCursor::Start);
}

void TF_Erro::FormKeyDown(int& key, Qt::KeyboardModifiers shift) {
    if (isEnterKey(key) && (shift & ~Qt::KeypadModifier) == Qt::NoModifier &&
        Fechar1->isEnabled()) {
        key = 0;
        Fechar1->trigger();
    }
}
