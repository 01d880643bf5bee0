/*
 * Checks a required text box or combo box: when its trimmed text is empty, it shows a message
 * naming the field and fails. textOf yields nothing for any other widget kind, so such widgets
 * always pass.
 */
#include "check_required.h"
#include "core/message_box.h"

#include <QComboBox>
#include <QLineEdit>

namespace qx {

namespace {
std::optional<QString> textOf(const QWidget *control)
{
    if (const auto *edit = qobject_cast<const QLineEdit *>(control))
        return edit->text();
    if (const auto *combo = qobject_cast<const QComboBox *>(control))
        return combo->currentText();
    return std::nullopt;
}
} // namespace

bool CheckRequired(const QWidget *control, const QString &caption)
{
    const auto text = textOf(control);
    if (!text || !text->trimmed().isEmpty())
        return true;
    GMessagebox(caption + QStringLiteral(" 는(은)") + QStringLiteral("필수 입력항목입니다"), QStringLiteral("ZEMKI"));
    return false;
}

} // namespace qx
