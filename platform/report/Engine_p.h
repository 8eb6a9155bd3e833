#pragma once

#include "report/Page_p.h"

#include <QDateTime>
#include <QHash>
#include <QSet>
#include <memory>
#include <vector>

namespace report {

class Device;

// Lays a report out page by page. Without a device it only counts pages: the
// same bands in the same places, but no texts are formatted and no pages kept.
// The page count that texts show is `totalPages` when known (> 0); with
// totalPages 0 it is left as a mark for the device to fill in at the end.
class Engine {
public:
    Engine(Report& report, Device* device, int totalPages, QDateTime printTime,
           std::shared_ptr<Styles> styles);
    ~Engine();
    // Returns the number of pages.
    int Run();

private:
    struct Block {
        std::vector<Item> items; // y from the block's top
        QString text;
        std::vector<QImage> pictures;
        int advance = 0; // how far the flow moves
        int extent = 0;  // lowest point drawn
        void Clear() {
            items.clear();
            text.clear();
            pictures.clear();
            advance = extent = 0;
        }
    };
    struct Placement {
        int top = 0;
        int height = 0;
        bool visible = false;
        int state = 0;     // 0 not placed, 1 being placed, 2 placed
        QStringList lines; // of a stretching memo
    };
    struct Scratch {
        Block block;
        std::vector<Placement> placements;
        std::vector<char> emitted;
    };
    struct Body {
        CustomReport* report = nullptr;
        Pipeline* pipeline = nullptr;
        std::vector<int> breakFields;
        std::vector<RunningSum*> sums;
        std::vector<int> sumLevels; // group level whose break resets the sum, -1 never
    };

    void startPage();
    void endPage();
    void newPage();
    void runBody(CustomReport& body, int x0, int width);
    // `group`: the band is that group's header.
    void printBand(Band& band, int x0, int width, Group* group = nullptr);
    void printPageBand(Band& band, int y);
    // A laid-out band: a group header that keeps with what follows is held
    // until the next band comes, then both are placed on one page.
    void placeOrHold(const Block& block, Group* group);
    void placeBlock(const Block& block, const QStringList* outline = nullptr);
    void append(const Block& block, const Item& item, int dy, int clipBottom);

    int place(const std::vector<std::unique_ptr<Component>>& components, bool stretch,
              int designHeight, std::vector<Placement>& out);
    void resolve(const std::vector<std::unique_ptr<Component>>& components, bool stretch,
                 std::vector<Placement>& out, std::size_t index);
    int measureHeight(const Component& c, bool stretch, Placement& p);
    void emitComponent(const Component& c, const Placement& p, int x0, int y0, Block& block);
    QString cutToWidth(const Font& font, const QString& text, int width);
    void emitText(Block& block, const TextComponent& c, const QString& text, int x, int y, int w,
                  int h);

    QString textOf(const Component& c);
    QString fieldText(const DataComponent& c);
    QString formatValue(const DataComponent& c, const QVariant& value);
    int fieldIndex(const DataComponent& c, Pipeline*& pipeline);
    Pipeline* pipelineOf(const Component& c) const;
    int rowOf(const Pipeline* pipeline) const;
    void collectSums(Container& container, Body& body);
    void forgetFields(CustomReport& report);
    void forgetFields(const Container& container);
    void addToSums(Body& body, int row);

    Scratch& scratch();
    int fontIndex(const TextComponent& c);
    int paintIndex(const Paint& paint);

    Report& report_;
    Device* device_;
    bool counting_;
    int totalPages_;
    QDateTime printTime_;
    std::shared_ptr<Styles> styles_;
    Measure& measure_;

    std::unique_ptr<Page> page_;
    int pageNo_ = 0;
    int pageWidth_ = 0, pageHeight_ = 0;
    int marginLeft_ = 0, marginTop_ = 0, marginRight_ = 0, marginBottom_ = 0;
    int y_ = 0;
    int bodyTop_ = 0;
    int bodyBottom_ = 0;
    int footerTop_ = 0;
    bool inPageBand_ = false;

    struct Held {
        Block block;
        QStringList outline;
    };
    std::vector<Held> held_; // group headers waiting for what follows them
    struct Open {
        const CustomReport* body;
        int level;
        Group* group;
        int x0, width; // where the body the group belongs to prints
    };
    std::vector<Open> open_; // groups whose header prints again on a new page
    bool reprinting_ = false;

    QHash<const Pipeline*, int> rows_;
    QSet<const Pipeline*> walking_; // pipelines whose rows a body is walking
    std::vector<std::unique_ptr<Scratch>> scratch_;
    int depth_ = 0;
    QHash<const TextComponent*, int> fontCache_;
};

} // namespace report
