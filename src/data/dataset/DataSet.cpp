/*
 * Implements the services every dataset shares: opening and closing through one switch, errors
 * prefixed with the dataset's name, field lookup that ignores case, and building fields from the
 * columns of a result. Fields added before opening become persistent and are matched to columns by
 * name. Otherwise each opening rebuilds the fields from the columns, reusing the Field objects
 * whose names match. bindFields returns, per field, the column position a subclass reads its
 * values from.
 */
#include "data/dataset/DataSet.h"

namespace korvante::data {

DataSet::DataSet(QString name) : name_(std::move(name)) {}

DataSet::~DataSet() = default;

void DataSet::SetActive(bool active)
{
    if (active)
        Open();
    else
        Close();
}

void DataSet::fail(const QString& message) const
{
    // Every error carries the dataset's name first, so a message says which dataset refused.
    throw DataSetError(QStringLiteral("%1: %2").arg(name_, message));
}

void DataSet::checkActive() const
{
    if (!active_)
        fail(QStringLiteral("operação não permitida com o conjunto de dados fechado."));
}

Field* DataSet::FindField(const QString& name) const
{
    for (const auto& field : fields_) {
        // The first field whose name matches wins.
        if (field->FieldName().compare(name, Qt::CaseInsensitive) == 0)
            return field.get();
    }
    return nullptr;
}

Field& DataSet::FieldByName(const QString& name) const
{
    Field* field = FindField(name);
    if (!field)
        fail(QStringLiteral("campo '%1' não encontrado.").arg(name));
    return *field;
}

Field& DataSet::Fields(int index) const
{
    if (index < 0 || index >= FieldCount())
        fail(QStringLiteral("não existe o campo de posição %1.").arg(index));
    return *fields_[size_t(index)];
}

Field& DataSet::AddField(const QString& name, FieldType type, int size, int scale)
{
    if (active_)
        fail(QStringLiteral("os campos não podem ser definidos com o conjunto de dados aberto."));
    // The first AddField drops the fields left by an earlier opening, since those followed its
    // columns; later calls keep adding to them.
    if (!persistent_)
        fields_.clear();
    persistent_ = true;
    if (FindField(name))
        fail(QStringLiteral("o campo '%1' já existe.").arg(name));
    auto field = std::make_unique<Field>(this, name, type, size, scale);
    field->index_ = FieldCount();
    fields_.push_back(std::move(field));
    return *fields_.back();
}

std::vector<int> DataSet::bindFields(const std::vector<driver::Column>& columns)
{
    std::vector<int> positions;
    const auto columnOf = [&](const QString& name) {
        for (size_t i = 0; i < columns.size(); ++i) {
            if (columns[i].name.compare(name, Qt::CaseInsensitive) == 0)
                return int(i);
        }
        return -1;
    };
    // Each persistent field must find a column of its name, or the opening fails; columns with no
    // field are ignored, and an origin already set is kept.
    if (persistent_) {
        for (const auto& field : fields_) {
            const int position = columnOf(field->FieldName());
            if (position < 0)
                fail(QStringLiteral("campo '%1' não encontrado.").arg(field->FieldName()));
            const driver::Column& column = columns[size_t(position)];
            if (field->originTable_.isEmpty())
                field->SetOrigin(column.relation, column.field);
            positions.push_back(position);
        }
        return positions;
    }

    // Fields of the same names are kept, so that references taken before a reopening stay good.
    std::vector<std::unique_ptr<Field>> previous = std::move(fields_);
    fields_.clear();
    for (size_t i = 0; i < columns.size(); ++i) {
        const driver::Column& column = columns[i];
        QString name = column.name;
        // Repeated column names get suffixes: a second ID becomes ID_1 and a third ID_2, tested
        // against the fields already rebuilt in this pass.
        for (int suffix = 1; FindField(name); ++suffix)
            name = column.name + u'_' + QString::number(suffix);
        std::unique_ptr<Field> field;
        for (auto& candidate : previous) {
            // A moved candidate becomes null, so each old Field is reused at most once; unmatched
            // ones are destroyed with previous.
            if (candidate && candidate->FieldName().compare(name, Qt::CaseInsensitive) == 0) {
                field = std::move(candidate);
                break;
            }
        }
        if (!field)
            field = std::make_unique<Field>(this, name, FieldType::String);
        const FieldType type = fieldTypeOf(column);
        field->name_ = name;
        field->type_ = type;
        field->size_ = (type == FieldType::String || type == FieldType::FixedChar) ? column.length : 0;
        // The column's scale is taken as its absolute value, so -2 gives a scale of 2.
        field->scale_ = type == FieldType::FmtBCD ? std::abs(column.scale) : 0;
        field->index_ = int(i);
        // Computed columns are never required, whatever the server says of their nullability.
        field->required_ = !column.nullable && !column.relation.isEmpty();
        field->inKey_ = false;
        field->SetOrigin(column.relation, column.field);
        fields_.push_back(std::move(field));
        // Without persistent fields each field sits at its column's own position.
        positions.push_back(int(i));
    }
    return positions;
}

} // namespace korvante::data
