#pragma once

#include "core/wipe.h"
#include "model/control_table.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace rz {

// The controls of the "Payments" page that its model reads or writes. kPaymentsControls gives
// each its objectName; a control without its row does not compile.
enum class PaymentsControl : std::uint8_t {
    // PIN block
    ComboBox_PinFormat,
    Edit_Pin,
    Edit_Pan,
    Edit_Fill,
    Edit_PinKey,
    Edit_ClearBlock,
    Edit_EncipheredBlock,
    Edit_PinRead,
    // Card number
    Edit_CardNumber,
    Edit_CardResult,
    Edit_PanField,  // formats 0 and 3
    Edit_PanField4, // format 4
    // Key components: three components, then the combined key
    ComboBox_ComponentLength,
    Edit_Component1,
    Edit_Component2,
    Edit_Component3,
    Edit_CombinedKey,
    Edit_Kcv1,
    Edit_Kcv2,
    Edit_Kcv3,
    Edit_CombinedKcv,
    Edit_Parity1,
    Edit_Parity2,
    Edit_Parity3,
    Edit_CombinedParity,
    Count
};

constexpr std::size_t kPaymentsControlCount = static_cast<std::size_t>(PaymentsControl::Count);

struct PaymentsControlInfo {
    PaymentsControl control;
    std::string_view name; // objectName
};

// In the enum's order.
inline constexpr std::array<PaymentsControlInfo, kPaymentsControlCount> kPaymentsControls = {{
    {PaymentsControl::ComboBox_PinFormat, "ComboBox_PinFormat"},
    {PaymentsControl::Edit_Pin, "Edit_Pin"},
    {PaymentsControl::Edit_Pan, "Edit_Pan"},
    {PaymentsControl::Edit_Fill, "Edit_Fill"},
    {PaymentsControl::Edit_PinKey, "Edit_PinKey"},
    {PaymentsControl::Edit_ClearBlock, "Edit_ClearBlock"},
    {PaymentsControl::Edit_EncipheredBlock, "Edit_EncipheredBlock"},
    {PaymentsControl::Edit_PinRead, "Edit_PinRead"},
    {PaymentsControl::Edit_CardNumber, "Edit_CardNumber"},
    {PaymentsControl::Edit_CardResult, "Edit_CardResult"},
    {PaymentsControl::Edit_PanField, "Edit_PanField"},
    {PaymentsControl::Edit_PanField4, "Edit_PanField4"},
    {PaymentsControl::ComboBox_ComponentLength, "ComboBox_ComponentLength"},
    {PaymentsControl::Edit_Component1, "Edit_Component1"},
    {PaymentsControl::Edit_Component2, "Edit_Component2"},
    {PaymentsControl::Edit_Component3, "Edit_Component3"},
    {PaymentsControl::Edit_CombinedKey, "Edit_CombinedKey"},
    {PaymentsControl::Edit_Kcv1, "Edit_Kcv1"},
    {PaymentsControl::Edit_Kcv2, "Edit_Kcv2"},
    {PaymentsControl::Edit_Kcv3, "Edit_Kcv3"},
    {PaymentsControl::Edit_CombinedKcv, "Edit_CombinedKcv"},
    {PaymentsControl::Edit_Parity1, "Edit_Parity1"},
    {PaymentsControl::Edit_Parity2, "Edit_Parity2"},
    {PaymentsControl::Edit_Parity3, "Edit_Parity3"},
    {PaymentsControl::Edit_CombinedParity, "Edit_CombinedParity"},
}};
static_assert(RowsFollowTheEnum(kPaymentsControls),
              "kPaymentsControls needs one row per PaymentsControl, in the enum's order");

constexpr std::string_view ControlName(PaymentsControl c) {
    return kPaymentsControls[static_cast<std::size_t>(c)].name;
}

// Items of the two combo boxes, in index order.
extern const std::array<std::string_view, 5> kPinFormatCaptions;
extern const std::array<std::string_view, 3> kComponentLengthCaptions;
// Bytes of a generated component by the index of ComboBox_ComponentLength.
extern const std::array<std::size_t, 3> kComponentLengths;

// The key fields of components 1 to 3 and the combined key (index 3), with their check value and
// parity fields.
struct KeyRow {
    PaymentsControl key;
    PaymentsControl kcv;
    PaymentsControl parity;
};
extern const std::array<KeyRow, 4> kKeyRows;

// What the page model needs from a window; tests and the command line use PaymentsPageState.
// Texts are ISO 8859-1, one char per byte.
class IPaymentsPageView {
public:
    virtual ~IPaymentsPageView() = default;

    virtual std::string Text(PaymentsControl c) const = 0;
    virtual void SetText(PaymentsControl c, const std::string& text) = 0;
    // The selected index of a combo box.
    virtual int Choice(PaymentsControl c) const = 0;
    virtual void SetChoice(PaymentsControl c, int index) = 0;
    virtual bool Enabled(PaymentsControl c) const = 0;
    virtual void SetEnabled(PaymentsControl c, bool on) = 0;
};

// The page as plain state, for tests and the command line.
class PaymentsPageState final : public IPaymentsPageView {
public:
    std::string Text(PaymentsControl c) const override { return At(c).text; }
    void SetText(PaymentsControl c, const std::string& text) override { ReplaceWiped(At(c).text, text); }
    int Choice(PaymentsControl c) const override { return At(c).choice; }
    void SetChoice(PaymentsControl c, int index) override { At(c).choice = index; }
    bool Enabled(PaymentsControl c) const override { return At(c).enabled; }
    void SetEnabled(PaymentsControl c, bool on) override { At(c).enabled = on; }

private:
    struct Control : WipedText {
        int choice = 0;
        bool enabled = true;
    };
    Control& At(PaymentsControl c) { return m_controls[static_cast<std::size_t>(c)]; }
    const Control& At(PaymentsControl c) const { return m_controls[static_cast<std::size_t>(c)]; }

    std::array<Control, kPaymentsControlCount> m_controls{};
};

} // namespace rz
