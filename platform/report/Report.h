#pragma once

// Banded reports built in code.
//
//   report::Report rep;                               // A4 portrait, margins 6.35 mm
//   rep.SetDataPipeline(&pipeline);                   // rows (Pipeline.h)
//   auto* title = rep.PageHeader().Add<report::Label>("lblTitulo");
//   title->SetCaption("Conferência de Expedição");
//   title->SetBounds(0, 0, 7.7, 0.25);                // inches
//   report::Group& order = rep.AddGroup("grpPedido", "NUMERO_PEDIDO");
//   order.Header().SetHeight(0.2);
//   auto* peso = rep.Detail().Add<report::DBText>("txtPeso");
//   peso->SetDataField("PESO");
//   peso->SetDisplayFormat("#,0.000;-#,0.000");
//   rep.SetDeviceType("PDF"); rep.SetOutputFileName("/tmp/a.pdf");
//   rep.PrintToDevices();
//
// Positions and sizes are in inches from the top left of the band (or of the
// region that holds the component); the page set-up is in millimetres.
//
// A run prints: page header on every page, the title once, then for every row
// the headers of the groups whose break field changed (outermost first), the
// detail band, and before the next break the footers (innermost first); after
// the last row all footers and the summary band; the page footer closes every
// page. A band that does not fit on the page moves to the next one; a band
// taller than a whole page is split between pages.
//
// A band with Stretch (height follows contents) ends its design distance below
// its lowest visible component: it grows with stretching memos and regions and
// shrinks when components are hidden. Components do not move by themselves: one
// whose ShiftRelativeTo names another keeps its distance below it, so it moves
// when that one grows, shrinks or is hidden (a hidden component takes no room).
// Without Stretch a band keeps its height and cuts what does not fit. The page
// footer keeps its design height at the bottom of every page.
//
// Band handlers (BeforePrint) run each time their band is laid out, with its row
// current in the pipeline. When a report shows "page n of m" the pages are
// counted in a first pass that runs the band handlers too, so they must give the
// same result when run again; the report's own BeforePrint runs once per run.
//
// Failures (a field the pipeline lacks, a display format that does not apply to
// a value, no printer) are report::EReportError naming the component and field.

#include "core/Exception.h"
#include "report/Export.h"
#include "report/Pipeline.h"

#include <QColor>
#include <QDateTime>
#include <QImage>
#include <QObject>
#include <QPageLayout>
#include <QPageSize>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

namespace report {

class EXPEDICAO_REPORT_EXPORT EReportError : public Exception {
public:
    explicit EReportError(QString message);
    ~EReportError() override;
};

// What a document says about itself (a PDF's properties).
struct DocumentInfo {
    QString title;
    QString author;
    QString subject;
    bool operator==(const DocumentInfo&) const = default;
};

// A place in a run a reader can jump to: the titles from the outermost entry
// in ("Romaneio: 500", "Pedido: 123"), the page (1-based) and the height on it
// (dots from the top of the paper) where it starts.
struct OutlineEntry {
    QStringList path;
    int page = 0;
    int y = 0;
};

class Band;
class ChildReport;
class Container;
class CustomReport;
class Device;
class Group;
class Viewer;

struct Font {
    enum Style { Regular = 0, Bold = 1, Italic = 2, Underline = 4 };
    QString name = QStringLiteral("Arial");
    double size = 10; // points
    int style = Regular;
    QColor color = Qt::black;

    Font() = default;
    Font(double size, int style = Regular, QColor color = Qt::black)
        : size(size), style(style), color(color) {}
    Font(QString name, double size, int style = Regular, QColor color = Qt::black)
        : name(std::move(name)), size(size), style(style), color(color) {}
    bool operator==(const Font&) const = default;
};

enum class Alignment { Left, Center, Right };

// What every printed item has: a name, visibility, position and size.
class Component {
public:
    enum class Kind {
        Label,
        DBText,
        RunningSum,
        SystemVariable,
        Memo,
        DBMemo,
        Line,
        Shape,
        Image,
        Region,
        SubReport
    };
    virtual ~Component();
    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;

    Kind ComponentKind() const { return kind_; }
    const QString& Name() const { return name_; }
    Container* Parent() const { return parent_; }

    bool Visible() const { return visible_; }
    void SetVisible(bool visible) { visible_ = visible; }
    // Free for the window's own bookkeeping; the engine never reads it.
    int Tag() const { return tag_; }
    void SetTag(int tag) { tag_ = tag; }

    double Left() const { return left_; }
    double Top() const { return top_; }
    double Width() const { return width_; }
    double Height() const { return height_; }
    void SetLeft(double inches) { left_ = inches; }
    void SetTop(double inches) { top_ = inches; }
    void SetWidth(double inches) { width_ = inches; }
    void SetHeight(double inches) { height_ = inches; }
    void SetBounds(double left, double top, double width, double height);

    // Keeps this component its design distance below `other` (same container),
    // wherever `other` ends up and however tall it prints; a hidden `other`
    // takes no room. nullptr: the component stays where it is placed.
    Component* ShiftRelativeTo() const { return shiftRelativeTo_; }
    void SetShiftRelativeTo(Component* other);

protected:
    Component(Kind kind, QString name);

private:
    friend class Container;
    Kind kind_;
    QString name_;
    Container* parent_ = nullptr;
    bool visible_ = true;
    int tag_ = 0;
    double left_ = 0, top_ = 0, width_ = 1, height_ = 0.17;
    Component* shiftRelativeTo_ = nullptr;
};

// Owns components: bands and regions.
class Container {
public:
    virtual ~Container();

    // Creates a component owned by this container.
    template <class T>
    T* Add(const QString& name) {
        auto* c = new T(name);
        Adopt(std::unique_ptr<Component>(c));
        return c;
    }
    const std::vector<std::unique_ptr<Component>>& Components() const { return components_; }
    // Searches this container and the regions inside it.
    Component* FindComponent(const QString& name) const;
    CustomReport* OwnerReport() const { return owner_; }

protected:
    explicit Container(CustomReport* owner) : owner_(owner) {}
    void Adopt(std::unique_ptr<Component> component);

private:
    void setOwner(CustomReport* owner);
    CustomReport* owner_;
    std::vector<std::unique_ptr<Component>> components_;
};

class TextComponent : public Component {
public:
    const Font& GetFont() const { return font_; }
    void SetFont(const Font& font) { font_ = font; }
    Alignment GetAlignment() const { return alignment_; }
    void SetAlignment(Alignment alignment) { alignment_ = alignment; }
    // Width follows the text; a right-aligned text keeps its right edge, a
    // centred one its centre.
    bool AutoSize() const { return autoSize_; }
    void SetAutoSize(bool autoSize) { autoSize_ = autoSize; }
    // A text wider than the box is cut to it, ending in "…", instead of
    // running past its edges (over its neighbours or off the page). Off by
    // default: a text that overflows a little is often still meant to print.
    bool CutToBox() const { return cutToBox_; }
    void SetCutToBox(bool cut) { cutToBox_ = cut; }

protected:
    using Component::Component;

private:
    Font font_;
    Alignment alignment_ = Alignment::Left;
    bool autoSize_ = false;
    bool cutToBox_ = false;
};

class Label : public TextComponent {
public:
    explicit Label(const QString& name) : TextComponent(Kind::Label, name) {}
    const QString& Caption() const { return caption_; }
    void SetCaption(const QString& caption) { caption_ = caption; }

private:
    QString caption_;
};

// Base of the components that print a field of a pipeline.
class DataComponent : public TextComponent {
public:
    const QString& DataField() const { return dataField_; }
    void SetDataField(const QString& field);
    // nullptr: the pipeline of the report the component belongs to.
    Pipeline* DataPipeline() const { return pipeline_; }
    void SetDataPipeline(Pipeline* pipeline);
    // Number pattern ("#,0.000;-#,0.000") or date pattern ("dd/mm/yyyy"); empty:
    // the field's own display text.
    const QString& DisplayFormat() const { return displayFormat_; }
    void SetDisplayFormat(const QString& format) { displayFormat_ = format; }

protected:
    using TextComponent::TextComponent;

private:
    friend class Engine;
    QString dataField_;
    Pipeline* pipeline_ = nullptr;
    QString displayFormat_;
    // Resolved field index and the pipeline it belongs to.
    mutable int fieldIndex_ = -1;
    mutable const Pipeline* resolvedFor_ = nullptr;
};

class DBText : public DataComponent {
public:
    explicit DBText(const QString& name) : DataComponent(Kind::DBText, name) {}
};

// The sum of a field over the detail rows printed so far, started again after
// the reset group breaks (never, without one).
class RunningSum : public DataComponent {
public:
    explicit RunningSum(const QString& name) : DataComponent(Kind::RunningSum, name) {}
    Group* ResetGroup() const { return resetGroup_; }
    void SetResetGroup(Group* group) { resetGroup_ = group; }
    double Value() const { return value_; }

private:
    friend class Engine;
    Group* resetGroup_ = nullptr;
    double value_ = 0;
};

class SystemVariable : public TextComponent {
public:
    enum class VarType {
        PrintDateTime, // when the run started; DisplayFormat applies ("DD/MM/YYYY HH:NN")
        Date,
        Time,
        PageNo,      // "3"
        PageNoDesc,  // "Página 3"
        PageCount,   // "12"
        PageSetDesc, // "Página 3 de 12"
    };
    explicit SystemVariable(const QString& name) : TextComponent(Kind::SystemVariable, name) {}
    VarType GetVarType() const { return varType_; }
    void SetVarType(VarType type) { varType_ = type; }
    const QString& DisplayFormat() const { return displayFormat_; }
    void SetDisplayFormat(const QString& format) { displayFormat_ = format; }

private:
    VarType varType_ = VarType::PageSetDesc;
    QString displayFormat_;
};

// Text over several lines, wrapped at its width. With Stretch it grows
// downwards to hold all its lines (in a band with Stretch).
class Memo : public TextComponent {
public:
    explicit Memo(const QString& name) : TextComponent(Kind::Memo, name) {}
    const QString& Text() const { return text_; }
    void SetText(const QString& text) { text_ = text; }
    bool Stretch() const { return stretch_; }
    void SetStretch(bool stretch) { stretch_ = stretch; }

private:
    QString text_;
    bool stretch_ = true;
};

class DBMemo : public DataComponent {
public:
    explicit DBMemo(const QString& name) : DataComponent(Kind::DBMemo, name) {}
    bool Stretch() const { return stretch_; }
    void SetStretch(bool stretch) { stretch_ = stretch; }

private:
    bool stretch_ = true;
};

// A straight line along one edge of the component's box.
class Line : public Component {
public:
    enum class Position { Top, Bottom, Left, Right };
    explicit Line(const QString& name) : Component(Kind::Line, name) {}
    Position GetPosition() const { return position_; }
    void SetPosition(Position position) { position_ = position; }
    double Weight() const { return weight_; } // points
    void SetWeight(double points) { weight_ = points; }
    QColor Color() const { return color_; }
    void SetColor(QColor color) { color_ = color; }

private:
    Position position_ = Position::Top;
    double weight_ = 0.75;
    QColor color_ = Qt::black;
};

// A rectangle filled with a colour, with an optional border.
class Shape : public Component {
public:
    explicit Shape(const QString& name) : Component(Kind::Shape, name) {}
    QColor BrushColor() const { return brush_; }
    void SetBrushColor(QColor color) { brush_ = color; }
    QColor PenColor() const { return pen_; }
    void SetPenColor(QColor color) { pen_ = color; }
    double PenWidth() const { return penWidth_; } // points; 0: no border
    void SetPenWidth(double points) { penWidth_ = points; }

private:
    QColor brush_ = Qt::white;
    QColor pen_ = Qt::black;
    double penWidth_ = 0.75;
};

// A picture, stretched into the component's box unless Stretch is off.
class Image : public Component {
public:
    explicit Image(const QString& name) : Component(Kind::Image, name) {}
    const QImage& Picture() const { return picture_; }
    void SetPicture(const QImage& picture) { picture_ = picture; }
    // Reads an encoded bitmap (PNG, JPEG, BMP, ...). Data that is not a picture
    // leaves the picture empty and returns false.
    bool LoadFromData(const QByteArray& data);
    void Clear() { picture_ = QImage(); }
    bool Stretch() const { return stretch_; }
    void SetStretch(bool stretch) { stretch_ = stretch; }

private:
    QImage picture_;
    bool stretch_ = true;
};

// Holds components placed relative to its top left; hiding or moving the region
// hides or moves them all. With Stretch its height follows its contents.
class Region : public Component, public Container {
public:
    explicit Region(const QString& name);
    bool Stretch() const { return stretch_; }
    void SetStretch(bool stretch) { stretch_ = stretch; }

private:
    bool stretch_ = true;
};

class Band : public Container {
public:
    enum class Kind { Title, PageHeader, Detail, PageFooter, Summary, GroupHeader, GroupFooter };

    Kind BandKind() const { return kind_; }
    double Height() const { return height_; }
    void SetHeight(double inches) { height_ = inches; }
    // Height follows the contents.
    bool Stretch() const { return stretch_; }
    void SetStretch(bool stretch) { stretch_ = stretch; }
    bool Visible() const { return visible_; }
    void SetVisible(bool visible) { visible_ = visible; }

    // Runs each time the band is about to be laid out (also while pages are
    // counted), with the band's row current.
    std::function<void()> BeforePrint;

private:
    friend class CustomReport;
    friend class Group;
    friend class Report;
    Band(CustomReport* owner, Kind kind) : Container(owner), kind_(kind) {}
    Kind kind_;
    double height_ = 0;
    bool stretch_ = false;
    bool visible_ = true;
};

// A level of grouping: the header prints when the break field's value changes
// (and on the first row), the footer before the next break and after the last
// row.
class Group {
public:
    const QString& Name() const { return name_; }
    const QString& BreakField() const { return breakField_; }
    void SetBreakField(const QString& field) { breakField_ = field; }
    Band& Header() { return header_; }
    Band& Footer() { return footer_; }
    const Band& Header() const { return header_; }
    const Band& Footer() const { return footer_; }

    // The header never ends a page: it moves to the next page together with
    // what follows it (the first detail line and any inner group header).
    bool KeepHeaderWithNext() const { return keepHeaderWithNext_; }
    void SetKeepHeaderWithNext(bool keep) { keepHeaderWithNext_ = keep; }
    // A page that continues the group (its header printed, its footers not
    // yet all) starts with the header again, below the page header.
    bool ReprintOnSubsequentPage() const { return reprint_; }
    void SetReprintOnSubsequentPage(bool reprint) { reprint_ = reprint; }
    // The bookmark of each header, read from the current row when it prints:
    // titles from the outermost in (Device::AddOutline); empty: none.
    std::function<QStringList()> Outline;

private:
    friend class CustomReport;
    Group(CustomReport* owner, QString name, QString breakField);
    QString name_;
    QString breakField_;
    Band header_;
    Band footer_;
    bool keepHeaderWithNext_ = false;
    bool reprint_ = false;
};

// Bands, groups and the pipeline: what a report and a sub-report's child have.
class CustomReport {
public:
    CustomReport();
    virtual ~CustomReport();
    CustomReport(const CustomReport&) = delete;
    CustomReport& operator=(const CustomReport&) = delete;

    // Without a pipeline the detail band prints once.
    Pipeline* DataPipeline() const { return pipeline_; }
    void SetDataPipeline(Pipeline* pipeline) { pipeline_ = pipeline; }

    Band& Title() { return title_; }
    Band& Detail() { return detail_; }
    Band& Summary() { return summary_; }

    // Groups nest in the order they are added: the first is the outermost.
    Group& AddGroup(const QString& name, const QString& breakField);
    int GroupCount() const { return static_cast<int>(groups_.size()); }
    Group& Groups(int index) { return *groups_.at(index); }
    Group* FindGroup(const QString& name) const;

    // Any component of this report, its regions and its sub-reports' children.
    Component* FindComponent(const QString& name) const;
    // As FindComponent, of the given type; EReportError when there is none.
    template <class T>
    T& ComponentByName(const QString& name) const {
        auto* c = dynamic_cast<T*>(FindComponent(name));
        if (!c)
            throwMissing(name);
        return *c;
    }

    // Every band in printing order of kinds, groups included.
    std::vector<Band*> AllBands();

protected:
    virtual std::vector<Band*> pageBands() { return {}; }

private:
    [[noreturn]] static void throwMissing(const QString& name);
    Pipeline* pipeline_ = nullptr;
    Band title_;
    Band detail_;
    Band summary_;
    std::vector<std::unique_ptr<Group>> groups_;
};

// The report printed inside a sub-report component: title, groups, detail and
// summary flowing in the parent's pages.
class ChildReport : public CustomReport {};

// Prints a child report, over all the rows of its own pipeline, at its place in
// the band; it takes the band's width from its left edge and as many pages as
// its rows need.
class SubReport : public Component {
public:
    explicit SubReport(const QString& name);
    ~SubReport() override;
    ChildReport& Report() { return *child_; }
    const ChildReport& Report() const { return *child_; }

private:
    std::unique_ptr<ChildReport> child_;
};

struct PageSetup {
    QPageSize::PageSizeId paperSize = QPageSize::A4;
    QPageLayout::Orientation orientation = QPageLayout::Portrait;
    // Millimetres.
    double marginLeft = 6.35;
    double marginTop = 6.35;
    double marginRight = 6.35;
    double marginBottom = 6.35;

    QPageLayout ToPageLayout() const;
};

// Device types of PrintToDevices.
inline constexpr char dtScreen[] = "Screen";   // pages to the viewer attached to the report
inline constexpr char dtPrinter[] = "Printer"; // the system's default printer (or PrinterName)
inline constexpr char dtPDF[] = "PDF";         // a PDF file, OutputFileName
inline constexpr char dtText[] = "Text";       // a plain-text file, OutputFileName

class Report : public QObject, public CustomReport {
    Q_OBJECT
public:
    explicit Report(QObject* parent = nullptr);
    ~Report() override;

    PageSetup& PrinterSetup() { return pageSetup_; }
    const PageSetup& PrinterSetup() const { return pageSetup_; }

    Band& PageHeader() { return pageHeader_; }
    Band& PageFooter() { return pageFooter_; }

    const QString& DeviceType() const { return deviceType_; }
    void SetDeviceType(const QString& type) { deviceType_ = type; }
    const QString& OutputFileName() const { return outputFileName_; }
    void SetOutputFileName(const QString& fileName) { outputFileName_ = fileName; }
    // Printer for the "Printer" device; empty: the system's default printer.
    const QString& PrinterName() const { return printerName_; }
    void SetPrinterName(const QString& name) { printerName_ = name; }
    // Whether printing to the "Printer" device first asks with a print dialog.
    bool ShowPrintDialog() const { return showPrintDialog_; }
    void SetShowPrintDialog(bool show) { showPrintDialog_ = show; }

    // Runs once at the start of every run, before anything is laid out.
    std::function<void()> BeforePrint;

    // Title, author and subject a device may keep with the document (a PDF's
    // properties); read once the run is laid out, so BeforePrint may set it.
    DocumentInfo& Info() { return info_; }

    // Prints the report on the device of DeviceType.
    void PrintToDevices();
    void Print() { PrintToDevices(); }
    // Prints the report on the given device.
    void PrintToDevice(Device& device);

    // Of the last run.
    int PageCount() const { return pageCount_; }
    QDateTime PrintDateTime() const { return printDateTime_; }

    // The viewer that shows this report's "Screen" output (Viewer::SetReport).
    Viewer* AttachedViewer() const;

protected:
    std::vector<Band*> pageBands() override { return {&pageHeader_, &pageFooter_}; }

private:
    friend class Viewer;
    friend class Engine;
    PageSetup pageSetup_;
    Band pageHeader_;
    Band pageFooter_;
    QString deviceType_ = QString::fromLatin1(dtScreen);
    QString outputFileName_;
    QString printerName_;
    bool showPrintDialog_ = false;
    DocumentInfo info_;
    int pageCount_ = 0;
    QDateTime printDateTime_;
    QPointer<Viewer> viewer_;
};

} // namespace report
