/*
 * Builds the entry row's suggestions from up to three queries: rates of the configured class, then
 * the vehicle's parts and the extras, then all other parts. All of them use one name-prefix
 * pattern and share one running limit. Until setSources is called, the class is empty and parts
 * are off, so find returns nothing.
 */
#include "catalogue/LineCompletions.h"

#include "database/Database.h"
#include "database/LikePattern.h"
#include "database/RowReader.h"

void LineCompletions::setSources(bool parts, const QString& rateClass, const QString& make,
                                 const QString& model) {
    // These are only stored. Each later call to find reads them, so they must be set again when
    // the quote's rate class or vehicle changes.
    m_parts = parts;
    m_rateClass = rateClass;
    m_make = make;
    m_model = model;
}

QList<LineCompletion> LineCompletions::find(const QString& typed, int limit) const {
    QList<LineCompletion> out;
    // Surrounding spaces are ignored. For example, " bon " searches for names starting with "bon".
    // An empty prefix or a limit of 0 or less returns an empty list without querying.
    const QString prefix = typed.trimmed();
    if (prefix.isEmpty() || limit <= 0)
        return out;
    // The typed text is made literal and then followed by the wildcard, so it matches only at the
    // start of a name.
    const QString pattern = LikePattern::Literal(prefix) + QLatin1Char('*');
    if (!m_rateClass.isEmpty()) {
        // The rates come first, so they may take the whole limit. TOP and the loop both stop at
        // it.
        RowReader rates = m_db.ReadRows(
            QStringLiteral("SELECT TOP %1 SubClass, Rate, Type, Rate.RateTypeID, RateType.Name "
                           "FROM Rate LEFT JOIN RateType ON Rate.RateTypeID = RateType.RateTypeID "
                           "WHERE Class = ? AND SubClass LIKE ? ORDER BY SubClass")
                .arg(limit),
            {m_rateClass, pattern});
        while (out.size() < limit && rates.next()) {
            LineCompletion c;
            c.labour = true;
            c.name = rates.text(0).trimmed();
            c.price = rates.currency(1);
            c.itemType = int(rates.integer(2));
            c.rateTypeId = qint32(rates.integer(3));
            c.rateTypeName = rates.text(4);
            out.append(c);
        }
    }
    // Without parts the answer holds rates only.
    if (!m_parts)
        return out;
    // The vehicle's own parts first, then the rest; extras belong to no vehicle.
    const QString select = QStringLiteral(
        "SELECT TOP %1 Item.ItemID, Item.Name, Item.CostPerUnit, Item.Type, VehicleType.Make, "
        "VehicleType.Model FROM Item LEFT JOIN VehicleType ON Item.VehicleTypeID = "
        "VehicleType.VehicleTypeID WHERE Item.Name LIKE ? AND Item.Type IN (0, 1) AND %2 ORDER "
        "BY Item.Name, Item.ItemID");
    // Both groups use the same three values: the name pattern, then the make and the model for the
    // group's two placeholders.
    const QVariantList values = {pattern, m_make, m_model};
    // The first group holds every extra plus the parts whose make and model both equal the
    // quote's. The second holds the parts with no vehicle type, a missing make or model, or a
    // different one.
    const QList<QString> groups = {
        QStringLiteral("(Item.Type = 1 OR (VehicleType.Make = ? AND VehicleType.Model = ?))"),
        QStringLiteral("Item.Type = 0 AND (VehicleType.Make Is Null OR VehicleType.Model Is Null "
                       "OR VehicleType.Make <> ? OR VehicleType.Model <> ?)")};
    for (const QString& where : groups) {
        if (out.size() >= limit)
            break;
        // Each query asks only for what is left of the limit. For example, with a limit of 20, 5
        // rates and 12 lines from the first group, the second group is asked for TOP 3.
        RowReader items = m_db.ReadRows(select.arg(limit - out.size()).arg(where), values);
        while (out.size() < limit && items.next()) {
            LineCompletion c;
            c.itemId = qint32(items.integer(0));
            c.name = items.text(1);
            c.price = items.currency(2);
            c.itemType = int(items.integer(3));
            // The vehicle is only given for parts. Trimming drops the joining space when the make
            // or model is empty, so "Toyota" with no model stays "Toyota".
            if (c.itemType == ItemType::Part)
                c.vehicle = (items.text(4) + QLatin1Char(' ') + items.text(5)).trimmed();
            out.append(c);
        }
    }
    return out;
}
