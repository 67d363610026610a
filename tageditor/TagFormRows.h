#pragma once

#include "tageditor/FocusedField.h"
#include "tags/Tag.h"
#include "tageditor/TagFieldFilter.h"

#include <QAbstractListModel>
#include <QPointer>
#include <array>
#include <optional>

class TagEditorModel;

// The nine rows of the tag form, in display order, over the editor's tag values: each
// row's label, the text it shows, whether the field has a value (else "Keep" stands
// as its placeholder) and the keyboard it asks for. A row reports a change only when
// what it shows changes.
class TagFormRows : public QAbstractListModel
{
    Q_OBJECT

public:
    enum Role {
        FieldRole = Qt::UserRole + 1, // the row's FocusedField raw value
        LabelKeyRole,
        LabelRole,
        TextRole,
        HasValueRole,
        PlaceholderRole,
        InputMethodHintsRole,
    };
    Q_ENUM(Role)

    enum class Keyboard { standard, numberPad, asciiCapable };

    struct Row {
        const char *labelKey;
        std::optional<QString> Tag::*field;
        FocusedField focus;
        Keyboard keyboard;
        TagFieldFilter::Kind filter;
    };
    static const std::array<Row, 9> &rows();
    static const Row &row(FocusedField field);

    explicit TagFormRows(QObject *parent = nullptr);

    void setEditor(TagEditorModel *editor);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

private:
    void refresh();

    QPointer<TagEditorModel> m_editor;
    std::array<std::optional<QString>, 9> m_shown;
};
