#include "FormsTest.h"
#include "forms/C_Form5.h"
#include "forms/C_Print_Form5.h"
#include "ui/GridView.h"
#include "ui/Language.h"
#include "ui/Localizer.h"
#include "ui/SpeedButton.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QVBoxLayout>

namespace {

// Every test leaves the module in Portuguese with the standard dialog texts.
class LanguageTest : public WidgetTest {
protected:
    void TearDown() override {
        ui::LangDispatcher().SetActiveLanguage(1);
        ui::CurrentDialogTexts() = ui::DialogTexts();
    }
};

struct Texts {
    QString caption, visualiza, imprime, envia, sair;
    QString visualizaHint, imprimeHint, enviaHint, sairHint;
};

Texts textsOf(TF_Print_Form5* w) {
    return {w->windowTitle(),      w->B_Visualiza->Caption(), w->B_Imprime->Caption(),
            w->B_Envia->Caption(), w->B_Sair->Caption(),      w->B_Visualiza->Hint(),
            w->B_Imprime->Hint(),  w->B_Envia->Hint(),        w->B_Sair->Hint()};
}

void expectTexts(TF_Print_Form5* w, const Texts& e) {
    const Texts t = textsOf(w);
    EXPECT_EQ(t.caption, e.caption);
    EXPECT_EQ(t.visualiza, e.visualiza);
    EXPECT_EQ(t.imprime, e.imprime);
    EXPECT_EQ(t.envia, e.envia);
    EXPECT_EQ(t.sair, e.sair);
    EXPECT_EQ(t.visualizaHint, e.visualizaHint);
    EXPECT_EQ(t.imprimeHint, e.imprimeHint);
    EXPECT_EQ(t.enviaHint, e.enviaHint);
    EXPECT_EQ(t.sairHint, e.sairHint);
}

const Texts kPortuguese = {"Relatorio",
                           "&Visualiza",
                           "&Imprime",
                           "&Envia",
                           "&Sair",
                           "Exibir o relatório em vídeo",
                           "Imprimir o relatório",
                           "Enviar E-mail",
                           "Fechar a janela"};
const Texts kSpanish = {"Reporte",
                        "&Ver",
                        "&Imprime",
                        "&Envia",
                        "&Salir",
                        "Vea el informe en video",
                        "Imprimir el informe",
                        "Enviar correo",
                        "Cierre la ventana"};
const Texts kEnglish = {"Report",
                        "&View",
                        "&Print",
                        "&Send",
                        "E&xit",
                        "View the report on video",
                        "Print the report",
                        "Send E-mail",
                        "Close the window"};

// A report window with a caption and a filter of its own, which it does not
// translate.
class ShippingLike : public TF_Print_Form5 {
public:
    QCheckBox* cbRomaneio;
    ShippingLike() {
        setWindowTitle(QStringLiteral("Relatório de Expedição"));
        cbRomaneio = new QCheckBox(QStringLiteral("Romaneio"), ClientArea());
        (new QVBoxLayout(ClientArea()))->addWidget(cbRomaneio);
    }
};

TEST_F(LanguageTest, SwitchRetitlesOpenWindowsAndWindowsCreatedLater) {
    ui::TLanguageDispatcher& dispatcher = ui::LangDispatcher();
    ASSERT_EQ(dispatcher.ActiveLanguage(), 1);
    EXPECT_EQ(dispatcher.Language(), "Portuguese");
    auto* open = app.CreateForm<TF_Print_Form5>();
    open->show();
    expectTexts(open, kPortuguese);

    dispatcher.SetActiveLanguage(3);
    EXPECT_EQ(dispatcher.Language(), "English");
    expectTexts(open, kEnglish);
    expectTexts(app.CreateForm<TF_Print_Form5>(), kEnglish);

    dispatcher.SetActiveLanguage(2);
    expectTexts(open, kSpanish);
    dispatcher.SetActiveLanguage(1);
    expectTexts(open, kPortuguese);
}

TEST_F(LanguageTest, DialogCaptionsAndButtonsFollowTheLanguage) {
    app.CreateForm<TF_Print_Form5>();
    ui::LangDispatcher().SetActiveLanguage(2);
    const ui::DialogTexts& t = ui::CurrentDialogTexts();
    const std::pair<QString, const char*> spanish[] = {
        {t.warning, "Advertencia"},
        {t.error, "Error"},
        {t.information, "Información"},
        {t.confirm, "Confirmar"},
        {t.yes, "&Sí"},
        {t.no, "&No"},
        {t.ok, "OK"},
        {t.cancel, "Cancelar"},
        {t.abort, "&Abortar"},
        {t.retry, "&Reintente"},
        {t.ignore, "&Pasar por alto"},
        {t.all, "&Todo"},
        {t.noToAll, "N&o a todo"},
        {t.yesToAll, "Sí &a todo"},
        {t.help, "&Ayudar"},
    };
    for (const auto& [actual, expected] : spanish)
        EXPECT_EQ(actual, QString::fromUtf8(expected));
    EXPECT_EQ(ui::CaptionFor(ui::MsgIcon::Warning), "Advertencia");

    ui::LangDispatcher().SetActiveLanguage(3);
    EXPECT_EQ(t.warning, "Warning") << "English keeps the framework's texts";
    EXPECT_EQ(t.yesToAll, "Yes to &All");
}

TEST_F(LanguageTest, OwnCaptionStaysInPortugueseUntilASwitchAndDataIsNeverTranslated) {
    auto* before = app.CreateForm<ShippingLike>();
    EXPECT_EQ(before->windowTitle(), "Relatório de Expedição");
    ui::LangDispatcher().SetActiveLanguage(3);
    EXPECT_EQ(before->windowTitle(), "Report") << "the base's caption text is the window's";
    EXPECT_EQ(before->cbRomaneio->text(), "Romaneio") << "the filter panel stays in Portuguese";

    auto* after = app.CreateForm<ShippingLike>();
    EXPECT_EQ(after->windowTitle(), "Report");
    EXPECT_EQ(after->B_Visualiza->Caption(), "&View");
    EXPECT_EQ(after->cbRomaneio->text(), "Romaneio");
}

TEST_F(LanguageTest, PlainWindowsHaveNoLanguageComponent) {
    auto* single = app.CreateForm<TF_Single_Form5>();
    ui::LangDispatcher().SetActiveLanguage(3);
    EXPECT_EQ(single->B_Sair->Caption(), "&Sair");
    EXPECT_EQ(app.CreateForm<TF_Single_Form5>()->B_Sair->Caption(), "&Sair");
}

// Asked to, a dispatcher brings Qt's own texts (its dialogs' buttons and
// captions, the edit menus) into its language through Qt's catalogues; turned
// off, or gone, it takes them along and Qt speaks English again.
TEST_F(LanguageTest, QtsOwnTextsFollowTheLanguageWhenAsked) {
    auto cancel = [] { return QCoreApplication::translate("QPlatformTheme", "Cancel"); };
    auto lookIn = [] { return QCoreApplication::translate("QFileDialog", "Look in:"); };
    ui::TLanguageDispatcher dispatcher;
    EXPECT_EQ(cancel(), "Cancel") << "not asked: Qt's own words";
    dispatcher.SetTranslatesQt(true);
    EXPECT_EQ(cancel(), "Cancelar");
    const QString portuguese = lookIn();
    EXPECT_NE(portuguese, "Look in:");
    dispatcher.SetActiveLanguage(2);
    EXPECT_EQ(cancel(), "Cancelar");
    EXPECT_NE(lookIn(), "Look in:");
    EXPECT_NE(lookIn(), portuguese);
    dispatcher.SetActiveLanguage(3);
    EXPECT_EQ(cancel(), "Cancel");
    EXPECT_EQ(lookIn(), "Look in:");
    dispatcher.SetActiveLanguage(1);
    EXPECT_EQ(lookIn(), portuguese);
    dispatcher.SetTranslatesQt(false);
    EXPECT_EQ(cancel(), "Cancel");
    {
        ui::TLanguageDispatcher gone;
        gone.SetTranslatesQt(true);
        EXPECT_EQ(cancel(), "Cancelar");
    }
    EXPECT_EQ(cancel(), "Cancel") << "the dispatcher took its catalogue along";
}

TEST_F(LanguageTest, SettingTheActiveLanguageAgainChangesNothing) {
    auto* window = app.CreateForm<TF_Print_Form5>();
    ui::LangDispatcher().SetActiveLanguage(3);
    window->setWindowTitle("Título dado pela janela");
    QSignalSpy changed(&ui::LangDispatcher(), &ui::TLanguageDispatcher::LanguageChanged);
    ui::LangDispatcher().SetActiveLanguage(3);
    ui::LangDispatcher().SetLanguage("English");
    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(window->windowTitle(), "Título dado pela janela");
}

TEST_F(LanguageTest, NumbersAndNamesOutsideTheThreeLanguagesSelectPortuguese) {
    ui::TLanguageDispatcher dispatcher;
    EXPECT_EQ(dispatcher.NumOfLanguages(), 3);
    EXPECT_EQ(dispatcher.LangNames(), (QStringList{"Portuguese", "Spanish", "English"}));
    for (int number : {0, 4, -1, 99}) {
        dispatcher.SetActiveLanguage(2);
        dispatcher.SetActiveLanguage(number);
        EXPECT_EQ(dispatcher.ActiveLanguage(), 1) << number;
    }
    dispatcher.SetLanguage("Spanish");
    EXPECT_EQ(dispatcher.ActiveLanguage(), 2);
    dispatcher.SetLanguage("Klingon");
    EXPECT_EQ(dispatcher.ActiveLanguage(), 1);
}

TEST_F(LanguageTest, WindowsLinkToTheInstalledDispatcher) {
    ui::TLanguageDispatcher shared;
    ui::TLanguageDispatcher* previous = ui::SetLangDispatcher(&shared);
    auto* window = app.CreateForm<TF_Print_Form5>();
    EXPECT_EQ(window->siLang_F_Print_Form5->LangDispatcher(), &shared);
    shared.SetActiveLanguage(3);
    EXPECT_EQ(window->windowTitle(), "Report");
    ui::SetLangDispatcher(previous);
    EXPECT_NE(&ui::LangDispatcher(), &shared);
    shared.SetActiveLanguage(1);
    EXPECT_EQ(window->windowTitle(), "Relatorio") << "a linked window keeps its dispatcher";
}

// The controls' localizer and its translation file.
class LocalizerTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    ui::TControlLocalizer localizer;

    void Write(const QByteArray& content) {
        QFile file(QDir(dir.path()).filePath("traducaodevexpress.ini"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
    }
};

TEST_F(LocalizerTest, WithoutTheFileTheControlsKeepTheirBuiltInTexts) {
    ASSERT_TRUE(dir.isValid());
    EXPECT_FALSE(ui::LoadControlTranslations(localizer, dir.path()));
    EXPECT_FALSE(localizer.Active());
    for (const ui::ControlTextInfo& info : ui::ControlTextCatalog())
        EXPECT_EQ(localizer.Text(info.id), QString::fromUtf8(info.builtIn));
}

TEST_F(LocalizerTest, TheSecondLanguageOfTheFileIsTheOneUsed) {
    Write("\xEF\xBB\xBF; traduções dos controles\r\n"
          "Ignored=antes de qualquer seção\r\n"
          "[Portuguese]\r\n"
          "DateEdit.Today=Hoje\r\n"
          "\r\n"
          "[Spanish]\r\n"
          "  DateEdit.Today = Hoy  \r\n"
          "GridView.NoData=\" <No hay datos> \"\r\n"
          "Unknown.Key=nada\r\n"
          "linha sem igual\r\n"
          "# DateEdit.Clear=comentário\r\n"
          "[English]\r\n"
          "DateEdit.Today=Today!\r\n");
    QSignalSpy changed(&localizer, &ui::TControlLocalizer::Changed);
    ASSERT_TRUE(ui::LoadControlTranslations(localizer, dir.path()));
    EXPECT_GE(changed.count(), 1);
    EXPECT_EQ(localizer.Languages(), (QStringList{"Portuguese", "Spanish", "English"}));
    EXPECT_EQ(localizer.LanguageIndex(), 1);
    EXPECT_TRUE(localizer.Active());
    EXPECT_EQ(localizer.Text(ui::ControlTextId::DateEditToday), "Hoy");
    EXPECT_EQ(localizer.Text(ui::ControlTextId::GridNoData), " <No hay datos> ");
    EXPECT_EQ(localizer.Text(ui::ControlTextId::DateEditClear), "Clear")
        << "a text the language does not give stays built-in";

    localizer.SetActive(false);
    EXPECT_EQ(localizer.Text(ui::ControlTextId::DateEditToday), "Today");
}

TEST_F(LocalizerTest, FileWithOneLanguageOrInAnsiIsReadWithoutError) {
    Write("[Portuguese]\nDateEdit.Today=Hoje\n");
    ASSERT_TRUE(ui::LoadControlTranslations(localizer, dir.path()));
    EXPECT_EQ(localizer.Text(ui::ControlTextId::DateEditToday), "Today") << "no language 1";

    Write("[Portuguese]\n[Portugu\xEAs do Brasil]\nDateEdit.Clear=Limpar sele\xE7\xE3o\n");
    ASSERT_TRUE(ui::LoadControlTranslations(localizer, dir.path()));
    EXPECT_EQ(localizer.Languages().at(1), "Português do Brasil");
    EXPECT_EQ(localizer.Text(ui::ControlTextId::DateEditClear), "Limpar seleção");
}

TEST_F(LocalizerTest, UnreadableFileIsAClearError) {
    const QString missing = QDir(dir.path()).filePath("nao-existe.ini");
    try {
        localizer.LoadFromFile(missing);
        FAIL() << "no error";
    } catch (const Exception& e) {
        EXPECT_TRUE(e.Message().contains("nao-existe.ini")) << e.Message().toStdString();
    }
}

// The module loads the file as it starts: one that is there but cannot be
// read counts as none, and start-up goes on with the built-in texts.
TEST_F(LocalizerTest, AFileThatCannotBeReadAtStartUpCountsAsNone) {
    const QString path = QDir(dir.path()).filePath("traducaodevexpress.ini");
    if (geteuid() == 0) {
        // Permissions do not stop root: a file whose reading fails does.
        ASSERT_TRUE(QFile::link(QStringLiteral("/proc/self/mem"), path));
    } else {
        Write("[Portuguese]\n[Spanish]\nDateEdit.Today=Hoy\n");
        ASSERT_TRUE(QFile::setPermissions(path, QFileDevice::Permissions()));
    }
    EXPECT_THROW(localizer.LoadFromFile(path), Exception);
    EXPECT_FALSE(ui::LoadControlTranslations(localizer, dir.path()));
    EXPECT_FALSE(localizer.Active());
    EXPECT_EQ(localizer.Text(ui::ControlTextId::DateEditToday), "Today");
}

TEST_F(LocalizerTest, GridViewRepaintsWhenTheTextsChange) {
    ui::TGridView grid;
    grid.resize(200, 100);
    grid.show();
    const QImage builtIn = grid.grab().toImage();
    ui::ControlLocalizer().LoadFromText("[a]\n[b]\nGridView.NoData=Nenhum registro encontrado\n");
    ui::ControlLocalizer().SetLanguageIndex(1);
    ui::ControlLocalizer().SetActive(true);
    EXPECT_NE(grid.grab().toImage(), builtIn);
    EXPECT_EQ(ui::ControlText(ui::ControlTextId::GridNoData), "Nenhum registro encontrado");
    ui::ControlLocalizer().Clear();
    EXPECT_EQ(grid.grab().toImage(), builtIn);
}

} // namespace
