// The RSA pages with no window: key files from the input, then memo texts, key sizes, the Text/Hex
// choice, small key generations and the buttons in any order end in a result or the program's error. A key
// pair that is saved and loaded again comes back with the same numbers.
#include "core/errors.h"
#include "fuzz/fuzz_check.h"
#include "fuzz/scratch_folder.h"
#include "model/rsa_page_model.h"
#include "model/rsa_page_state.h"
#include "rsa/asym_keys.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

using namespace rz;
using enum RsaControl;
namespace fs = std::filesystem;

namespace {

void WriteBytes(const fs::path& name, const std::string& bytes) {
    std::ofstream out(name, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

struct Numbers {
    std::string n, d, e;
    bool operator==(const Numbers&) const = default;
};

Numbers KeyNumbers(RsaPageModel& model) {
    return {model.RsaCipher1().PrivateKey().Modulus().ToHexText(),
            model.RsaCipher1().PrivateKey().Exponent().ToHexText(),
            model.RsaCipher1().PublicKey().Exponent().ToHexText()};
}

void SaveAndLoad(RsaPageModel& model) {
    const Numbers before = KeyNumbers(model);
    try {
        model.Button12Click();
    } catch (const RzError&) {
        return;
    }
    try {
        model.Button11Click();
    } catch (const RzError&) {
        // A pair whose moduli differ is refused when it loads.
        const bool samePair = model.RsaCipher1().PrivateKey().Modulus().ToHexText() ==
                              model.RsaCipher1().PublicKey().Modulus().ToHexText();
        RZ_FUZZ_CHECK(!samePair);
        return;
    }
    RZ_FUZZ_CHECK(KeyNumbers(model) == before);
}

constexpr std::array kMemos = {Memo_RawP,    Memo_RawQ,         Memo_RsaData,       Memo_RsaEncrypted,
                               Memo_Modulus, Memo_RsaSignature, TextEdit_PassPhrase};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const fs::path folder = [] {
        fs::path p = ScratchFolder() / ("rz-fuzz-rsa-" + std::to_string(::getpid()));
        fs::create_directories(p);
        SetKeyFileBase(p / "rizazovi");
        return p;
    }();
    FuzzedDataProvider in(data, size);
    WriteBytes(PrivateKeyFileName(), in.ConsumeRandomLengthString(300));
    WriteBytes(PublicKeyFileName(), in.ConsumeRandomLengthString(300));

    RsaPageState view;
    RsaPageModel model(view);
    model.Initialize();
    view.SetItemIndex(ComboBox_KeySize, in.ConsumeIntegralInRange(0, 4));
    try {
        model.StartUp();
    } catch (const RzError&) {
    }

    for (int step = 0; step < 8 && in.remaining_bytes() > 0; ++step) {
        try {
            switch (in.ConsumeIntegralInRange(0, 14)) {
            case 0:
                view.SetText(kMemos[in.ConsumeIntegralInRange<std::size_t>(0, kMemos.size() - 1)],
                             in.ConsumeRandomLengthString(300));
                model.MemoPropertiesChange();
                break;
            case 1:
                view.SetItemIndex(ComboBox_KeySize, in.ConsumeIntegralInRange(-1, 5));
                break;
            case 2:
                view.SetChecked(in.ConsumeBool() ? RadioButton_RsaText : RadioButton_RsaHex, true);
                model.RadioButton_RsaTextClick();
                break;
            case 3:
                view.SetItemIndex(ComboBox_Hash, in.ConsumeIntegralInRange(-1, 2));
                break;
            case 4:
                model.Button3Click();
                break;
            case 5:
                model.Button4Click();
                break;
            case 6:
                model.Button10Click();
                break;
            case 7:
                model.Button6Click();
                break;
            case 8:
                model.Button5Click();
                break;
            case 9:
                model.Button8Click();
                break;
            case 10:
                model.Button9Click();
                break;
            case 11:
                model.Button_RsaSignClick();
                break;
            case 12:
                model.Button_RsaVerifyClick();
                break;
            case 13:
                SaveAndLoad(model);
                break;
            case 14:
                // Generation at the small sizes only (128 is refused by the signer), so that
                // each input stays fast; the new pair must survive a save and a load.
                view.SetItemIndex(ComboBox_KeySize, in.ConsumeIntegralInRange(0, 1));
                view.SetText(TextEdit_Iterations, in.ConsumeRandomLengthString(4));
                model.Button2Click();
                SaveAndLoad(model);
                break;
            }
        } catch (const RzError&) {
        }
    }
    return 0;
}
