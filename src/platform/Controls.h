#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <QWidget>
#include <stdexcept>

namespace korvante::platform {

// The window's controls are found by their object names, which are fixed: behaviour code never needs the
// window's class.
class MissingControl : public std::runtime_error
{
public:
    explicit MissingControl(const QString& name)
        : std::runtime_error(QStringLiteral("Controle \"%1\" não encontrado na janela.").arg(name).toStdString())
    {
    }
};

template <typename T> T* findControl(QObject& root, const char* name)
{
    if (root.objectName() == QLatin1String(name))
        if (auto* self = qobject_cast<T*>(&root))
            return self;
    return root.findChild<T*>(QLatin1String(name));
}

// The control of that name and kind under the root; throws MissingControl when there is none.
template <typename T> T& control(QObject& root, const char* name)
{
    if (T* found = findControl<T>(root, name))
        return *found;
    throw MissingControl(QString::fromLatin1(name));
}

// The button the Esc key clicks in a window (none by default). The window reads it in its key handling; the
// behaviour that opens and closes panels sets it.
inline constexpr const char* EscapeButtonProperty = "korvanteEscapeButton";

inline void setEscapeButton(QWidget& window, QWidget* button)
{
    window.setProperty(EscapeButtonProperty, QVariant::fromValue(QPointer<QObject>(button)));
}

inline QWidget* escapeButton(const QWidget& window)
{
    return qobject_cast<QWidget*>(window.property(EscapeButtonProperty).value<QPointer<QObject>>().data());
}

} // namespace korvante::platform
