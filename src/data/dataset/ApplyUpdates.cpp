/*
 * Sends a client dataset's pending changes to its table and keeps the change log that records
 * them. ApplyUpdates gathers the inserted, modified and deleted rows and orders them by the
 * sequence that Post and row removal stamped on them. It hands each one to applyChange, which
 * builds a parameterized INSERT, or, for an UPDATE or DELETE, first counts the rows its key finds
 * and requires exactly one. Refused changes are counted and their messages kept in applyErrors_.
 * Only changes that went through are marked as sent, so the rest stay pending. MergeChangeLog
 * forgets every pending change without writing anything.
 */
#include "data/dataset/ClientDataSet.h"

#include "data/dataset/ClientDataSetRow.h"

#include <algorithm>

namespace korvante::data {

using DV = driver::Value;

namespace {
// The kind of a pending change, kept as an int in Change and passed as such to applyChange.
enum ChangeKind { InsertChange, UpdateChange, DeleteChange };
} // namespace

// The table written to: the dataset's own table name when set, otherwise the origin table of the
// first field that has one. It is empty when no field comes from a table, and ApplyUpdates refuses
// that case.
QString ClientDataSet::TableName() const
{
    if (!tableName_.isEmpty())
        return tableName_;
    for (const auto& field : fields_) {
        if (!field->OriginTable().isEmpty())
            return field->OriginTable();
    }
    return {};
}

// Counts the changes not yet sent: rows posted as inserted or modified, plus deleted rows. A row
// still being appended counts only once it is posted.
int ClientDataSet::ChangeCount() const
{
    const auto pending = std::count_if(rows_.begin(), rows_.end(), [](const auto& row) {
        return row->status == RowStatus::Modified || row->status == RowStatus::Inserted;
    });
    return int(pending + qsizetype(deleted_.size()));
}

// Forgets every pending change without writing it. Inserted and modified rows become unmodified,
// their values as read are dropped, and deleted rows are released, so ChangeCount becomes zero.
void ClientDataSet::MergeChangeLog()
{
    for (const auto& row : rows_) {
        if (row->status == RowStatus::Modified || row->status == RowStatus::Inserted) {
            row->status = RowStatus::Unmodified;
            row->original.reset();
        }
    }
    deleted_.clear();
}

void ClientDataSet::applyChange(driver::SQLConnection& connection, const QString& table, const Row& row, int kind)
{
    // Statements join the connection's current transaction when it has one; otherwise a null
    // transaction is passed.
    driver::Transaction* transaction = connection.InTransaction() ? connection.currentTransaction() : nullptr;
    // The columns written are those read from the table itself; computed columns are left out.
    std::vector<const Field*> columns;
    for (const auto& field : fields_) {
        if (field->OriginTable().compare(table, Qt::CaseInsensitive) == 0)
            columns.push_back(field.get());
    }
    // When no field names this table as its origin, the fields with any origin table are taken, or
    // every field when the dataset's own table name is this table.
    if (columns.empty()) {
        for (const auto& field : fields_) {
            if (!field->OriginTable().isEmpty() || tableName_.compare(table, Qt::CaseInsensitive) == 0)
                columns.push_back(field.get());
        }
    }

    if (kind == InsertChange) {
        QStringList names;
        QStringList marks;
        std::vector<DV> parameters;
        for (const Field* field : columns) {
            const DV& value = row.values()[size_t(field->Index())];
            if (value.isNull())
                continue; // the column's default applies
            names << field->OriginColumn();
            marks << QStringLiteral("?");
            parameters.push_back(value);
        }
        // Example: a row with values in only columns A and B gives "insert into T (A, B) values
        // (?, ?)" with those two values as parameters. A row of nulls inserts the table's
        // defaults.
        const QString sql = names.isEmpty()
                                ? QStringLiteral("insert into %1 default values").arg(table)
                                : QStringLiteral("insert into %1 (%2) values (%3)")
                                      .arg(table, names.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")));
        connection.prepare(sql)->execute(parameters, transaction);
        return;
    }

    // Updates and deletes find the row by its key columns alone, with the values it had when read.
    const std::span<const DV> located =
        row.status == RowStatus::Modified ? std::span<const DV>(*row.original) : row.values();
    QStringList conditions;
    std::vector<DV> keyParameters;
    for (const Field* field : keyFieldList()) {
        const DV& value = located[size_t(field->Index())];
        // A null key value can never match "=", so it is tested with "is null" and takes no
        // parameter. The remaining parameters stay in the order of their marks.
        if (value.isNull()) {
            conditions << QStringLiteral("%1 is null").arg(field->OriginColumn());
        } else {
            conditions << QStringLiteral("%1 = ?").arg(field->OriginColumn());
            keyParameters.push_back(value);
        }
    }
    // Without key fields every row of the table would match, so the change is refused instead.
    if (conditions.isEmpty())
        throw DataSetError(
            QStringLiteral("%1: não há campos-chave para localizar a linha na tabela %2.").arg(Name(), table));
    const QString where = conditions.join(QStringLiteral(" and "));

    std::vector<DV> parameters;
    QStringList assignments;
    if (kind == UpdateChange) {
        for (const Field* field : columns) {
            const DV& value = row.values()[size_t(field->Index())];
            // Only columns whose value differs from the one read are set. An update that changes
            // nothing sends no statement, yet still counts as sent.
            if (sameValue(value, (*row.original)[size_t(field->Index())]))
                continue;
            assignments << QStringLiteral("%1 = ?").arg(field->OriginColumn());
            parameters.push_back(value);
        }
        if (assignments.isEmpty())
            return;
    }

    // The engine does not say how many rows a statement touched, so the row is looked for first: a change
    // whose row is gone must stay pending rather than be dropped as sent.
    const driver::QueryResult found =
        connection.prepare(QStringLiteral("select count(*) from %1 where %2").arg(table, where))
            ->query(keyParameters, transaction);
    // The count's single value is read through numberOf; an empty result counts as zero.
    const double count = found.rows.empty() || found.rows.front().empty() ? 0 : numberOf(found.rows.front().front());
    if (count < 1)
        throw DataSetError(QStringLiteral("O registro não foi encontrado ou foi alterado por outro usuário."));
    if (count > 1)
        throw DataSetError(
            QStringLiteral("A chave não identifica um único registro da tabela %1; nada foi alterado.").arg(table));

    if (kind == UpdateChange) {
        // The key parameters follow the assigned values because their marks come after them in the
        // statement.
        parameters.insert(parameters.end(), keyParameters.begin(), keyParameters.end());
        connection
            .prepare(
                QStringLiteral("update %1 set %2 where %3").arg(table, assignments.join(QStringLiteral(", ")), where))
            ->execute(parameters, transaction);
    } else {
        connection.prepare(QStringLiteral("delete from %1 where %2").arg(table, where))
            ->execute(keyParameters, transaction);
    }
}

// Returns the number of refused changes. A negative maxErrors never stops the run; otherwise the
// run stops once refusals exceed it, so maxErrors 0 stops at the first refusal.
int ClientDataSet::ApplyUpdates(int maxErrors)
{
    checkActive();
    // An edit in progress is posted or cancelled first, so that it joins the changes.
    checkBrowseMode();
    applyErrors_.clear();

    struct Change
    {
        Row* row;
        int kind;
    };
    std::vector<Change> changes;
    for (const auto& row : rows_) {
        if (row->status == RowStatus::Inserted)
            changes.push_back({row.get(), InsertChange});
        else if (row->status == RowStatus::Modified)
            changes.push_back({row.get(), UpdateChange});
    }
    for (const auto& row : deleted_)
        changes.push_back({row.get(), DeleteChange});
    if (changes.empty())
        return 0;
    // Sorting by sequence replays the changes in the order they were made: a row deleted and then
    // inserted again with the same key is deleted first. Every sequence comes from one counter, so
    // no two are equal.
    std::sort(changes.begin(), changes.end(),
              [](const Change& a, const Change& b) { return a.row->sequence < b.row->sequence; });

    SQLDataSet* source = provider_ ? provider_->DataSet() : nullptr;
    if (!source || !source->SQLConnection())
        fail(QStringLiteral("nenhuma conexão para enviar as alterações."));
    driver::SQLConnection& connection = *source->SQLConnection();
    const QString table = TableName();
    if (table.isEmpty())
        fail(QStringLiteral("não foi possível saber em que tabela gravar as alterações."));

    // Inside the caller's transaction when the connection holds one; otherwise in one of our own, so that a
    // run stopped by too many refusals leaves nothing behind.
    const bool ownTransaction = !connection.InTransaction();
    if (ownTransaction)
        connection.StartTransaction();
    int errors = 0;
    std::vector<Change> sent;
    try {
        for (const Change& change : changes) {
            try {
                applyChange(connection, table, *change.row, change.kind);
                sent.push_back(change);
            } catch (const driver::DatabaseError& error) {
                ++errors;
                applyErrors_ << error.message();
            } catch (const DataSetError& error) {
                ++errors;
                applyErrors_ << error.message();
            }
            if (maxErrors >= 0 && errors > maxErrors)
                break;
        }
        // Inside the caller's transaction nothing is committed or rolled back here, and the
        // changes sent before a stop are still marked as sent below.
        if (ownTransaction) {
            if (maxErrors >= 0 && errors > maxErrors) {
                connection.Rollback();
                return errors;
            }
            connection.Commit();
        }
    } catch (...) {
        if (ownTransaction && connection.InTransaction()) {
            try {
                connection.Rollback();
            } catch (...) {
            }
        }
        throw;
    }

    // Marking happens only after the commit. A deleted row leaves deleted_, and every other sent
    // row becomes unmodified and loses its values as read.
    for (const Change& change : sent) {
        if (change.kind == DeleteChange) {
            deleted_.erase(std::remove_if(deleted_.begin(), deleted_.end(),
                                          [&](const auto& row) { return row.get() == change.row; }),
                           deleted_.end());
        } else {
            change.row->status = RowStatus::Unmodified;
            change.row->original.reset();
        }
    }
    return errors;
}

} // namespace korvante::data
