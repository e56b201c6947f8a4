#pragma once

#include "core/QuoteLine.h"

#include <QHash>
#include <QList>
#include <QString>
#include <optional>

class Database;

// One line of a repair template: what a quote line is made of, without its price.
struct RepairTemplateLine {
    int type = ItemType::Part;
    QString name;
    // The catalogue item of a part or extra; -1 for none.
    qint32 itemId = -1;
    int attrib = PartAttrib::New;
    // The rate type of a labour line.
    qint32 rateTypeId = -1;
    float units = 0.0f;
    float markup = 0.0f;
    float freight = 0.0f;

    // The line of a quote as a template keeps it (labour carries no item, parts no rate type).
    static RepairTemplateLine fromQuoteLine(const QuoteLine& line);
    bool operator==(const RepairTemplateLine&) const = default;
};

// A stored template as lists show it.
struct RepairTemplateSummary {
    qint32 id = 0;
    QString name;
    int lineCount = 0;
};

// The repair templates of a quote database (tables RepairTemplate and RepairTemplateLine):
// named sets of lines that a quote takes in one step. Each write is one transaction; database
// failures throw RuntimeError. Names are compared without regard to case.
class RepairTemplateStore {
public:
    explicit RepairTemplateStore(Database& quotes);

    // The longest name a template can have.
    static constexpr int kNameSize = 50;

    // Every template, by name.
    QList<RepairTemplateSummary> list() const;
    // The template of that name, nothing when there is none.
    std::optional<qint32> find(const QString& name) const;
    // Stores the lines under the name (trimmed), replacing the lines of a template of the same
    // name; returns its RepairTemplateID. An empty or too long name, or no lines, throws.
    qint32 save(const QString& name, const QList<RepairTemplateLine>& lines);
    // The lines of a template, in the order they were saved; empty for one that is gone.
    // `rateTypeNames` hears the name of each labour line's rate type as read with the lines
    // (empty for a type that is gone), for QuoteDocument::InsertLines.
    QList<RepairTemplateLine> lines(qint32 templateId,
                                    QHash<qint32, QString>* rateTypeNames = nullptr) const;
    // False when there is no template with that id.
    bool remove(qint32 templateId);

private:
    Database& m_db;
};
