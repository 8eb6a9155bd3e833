#include "report/Report.h"

namespace report {

EReportError::EReportError(QString message) : Exception(std::move(message)) {}
EReportError::~EReportError() = default;

Pipeline::~Pipeline() = default;

Component::Component(Kind kind, QString name) : kind_(kind), name_(std::move(name)) {}
Component::~Component() = default;

void Component::SetBounds(double left, double top, double width, double height) {
    left_ = left;
    top_ = top;
    width_ = width;
    height_ = height;
}

void Component::SetShiftRelativeTo(Component* other) {
    if (other == this)
        other = nullptr;
    shiftRelativeTo_ = other;
}

Container::~Container() = default;

void Container::Adopt(std::unique_ptr<Component> component) {
    component->parent_ = this;
    if (auto* region = dynamic_cast<Region*>(component.get()))
        region->setOwner(owner_);
    components_.push_back(std::move(component));
}

void Container::setOwner(CustomReport* owner) {
    owner_ = owner;
    for (auto& c : components_)
        if (auto* region = dynamic_cast<Region*>(c.get()))
            region->setOwner(owner);
}

Component* Container::FindComponent(const QString& name) const {
    for (const auto& c : components_) {
        if (c->Name().compare(name, Qt::CaseInsensitive) == 0)
            return c.get();
        if (auto* region = dynamic_cast<Region*>(c.get()))
            if (Component* inner = region->FindComponent(name))
                return inner;
    }
    return nullptr;
}

void DataComponent::SetDataField(const QString& field) {
    dataField_ = field;
    resolvedFor_ = nullptr;
}

void DataComponent::SetDataPipeline(Pipeline* pipeline) {
    pipeline_ = pipeline;
    resolvedFor_ = nullptr;
}

bool Image::LoadFromData(const QByteArray& data) {
    QImage picture;
    if (data.isEmpty() || !picture.loadFromData(data)) {
        picture_ = QImage();
        return false;
    }
    picture_ = picture;
    return true;
}

Region::Region(const QString& name) : Component(Kind::Region, name), Container(nullptr) {}

Group::Group(CustomReport* owner, QString name, QString breakField)
    : name_(std::move(name)), breakField_(std::move(breakField)),
      header_(owner, Band::Kind::GroupHeader), footer_(owner, Band::Kind::GroupFooter) {}

CustomReport::CustomReport()
    : title_(this, Band::Kind::Title), detail_(this, Band::Kind::Detail),
      summary_(this, Band::Kind::Summary) {}

CustomReport::~CustomReport() = default;

Group& CustomReport::AddGroup(const QString& name, const QString& breakField) {
    groups_.push_back(std::unique_ptr<Group>(new Group(this, name, breakField)));
    return *groups_.back();
}

Group* CustomReport::FindGroup(const QString& name) const {
    for (const auto& g : groups_)
        if (g->Name().compare(name, Qt::CaseInsensitive) == 0)
            return g.get();
    return nullptr;
}

std::vector<Band*> CustomReport::AllBands() {
    std::vector<Band*> bands = pageBands();
    bands.push_back(&title_);
    for (auto& g : groups_)
        bands.push_back(&g->Header());
    bands.push_back(&detail_);
    for (auto it = groups_.rbegin(); it != groups_.rend(); ++it)
        bands.push_back(&(*it)->Footer());
    bands.push_back(&summary_);
    return bands;
}

Component* CustomReport::FindComponent(const QString& name) const {
    auto* self = const_cast<CustomReport*>(this);
    for (Band* band : self->AllBands())
        if (Component* c = band->FindComponent(name))
            return c;
    for (Band* band : self->AllBands())
        for (const auto& c : band->Components())
            if (auto* sub = dynamic_cast<SubReport*>(c.get()))
                if (Component* inner = sub->Report().FindComponent(name))
                    return inner;
    return nullptr;
}

void CustomReport::throwMissing(const QString& name) {
    throw EReportError(QStringLiteral("O relatório não tem o componente \"%1\".").arg(name));
}

SubReport::SubReport(const QString& name)
    : Component(Kind::SubReport, name), child_(std::make_unique<ChildReport>()) {}
SubReport::~SubReport() = default;

QPageLayout PageSetup::ToPageLayout() const {
    return QPageLayout(QPageSize(paperSize), orientation,
                       QMarginsF(marginLeft, marginTop, marginRight, marginBottom),
                       QPageLayout::Millimeter);
}

} // namespace report
