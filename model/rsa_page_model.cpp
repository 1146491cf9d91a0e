#include "model/rsa_page_model.h"

#include "core/errors.h"
#include "core/hex.h"
#include "core/wipe.h"
#include "model/rsa_theory.h"
#include "rsa/asym_keys.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <utility>

namespace rz {

namespace {

using enum RsaControl;

// Runs a closing step when the scope ends, by success or by an error.
template <class F> class AtExit {
public:
    explicit AtExit(F f) : m_f(std::move(f)) {}
    AtExit(const AtExit&) = delete;
    AtExit& operator=(const AtExit&) = delete;
    ~AtExit() { m_f(); }

private:
    F m_f;
};

// The busy cursor for a scope; on leaving it the normal cursor and, when given, a closing status.
class BusyScope {
public:
    BusyScope(IRsaPageView& view, std::optional<std::string> closing = std::nullopt)
        : m_view(view), m_closing(std::move(closing)) {
        m_view.SetBusyCursor(true);
    }
    BusyScope(const BusyScope&) = delete;
    BusyScope& operator=(const BusyScope&) = delete;
    ~BusyScope() {
        m_view.SetBusyCursor(false);
        if (m_closing) {
            m_view.SetStatusText(*m_closing);
        }
    }

private:
    IRsaPageView& m_view;
    std::optional<std::string> m_closing;
};

void CopyNumbers(const TRsaKey& from, TRsaKey& to) {
    to.Modulus().CopyFrom(from.Modulus());
    to.Exponent().CopyFrom(from.Exponent());
}

// The signature a memo shows, read as ToHexText writes it (digit pairs, least significant byte
// first; blanks and line breaks are let through). Anything else gives an empty number, which
// never verifies.
TBigInt SignatureFromText(std::string text) {
    std::erase_if(text, [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; });
    TBigInt signature;
    if (text.empty() || text.size() % 2 != 0 ||
        !std::all_of(text.begin(), text.end(), [](char c) { return IsHexDigit(c); })) {
        return signature;
    }
    const Wiped<ByteString> bytes(HexToBytes(text));
    signature.FromBytes(bytes.value);
    return signature;
}

} // namespace

const std::string_view RsaPageModel::kSampleEncrypted =
    "8A7791631BA06734CEAF7630402DCF09F5E66561E1B36231A0D960AAB86096246B02DF0BD09341576D2B67EA755FF9A13C"
    "A7093CFF9BFA3C7869A7B882FD9B07";
const std::string_view RsaPageModel::kSampleP =
    "25C4FDE2BBB3E0F0743F77951EEDA2F36048BA247359177842F9E4E48AACD7ED60ACE37893EE86D369E441126883AD3E69"
    "31A81F5FF548CB50609E8695D0DEF4";
const std::string_view RsaPageModel::kSampleQ =
    "B7D9D6B6C3EFA293C0C11BF4590C522C425A109C5FA3B8C11C782F1E0C430E88FA27389B2BB88A00B1CC63C461F5B6F1F2"
    "7A0FE4237FB70EDC7DB8F39E150AFE";

RsaPageModel::RsaPageModel(IRsaPageView& view) : m_view(view) {
    // The window's components: 50 Miller-Rabin iterations, 256-bit keys, MD5 signatures.
    for (auto* iterations : {&m_cipher.PrimeTestIterations, &m_signer.PrimeTestIterations}) {
        *iterations = 50;
    }
    m_cipher.SetKeySize(TAsymKeySize::aks256);
    m_signer.SetKeySize(TAsymKeySize::aks256);
    m_signer.HashMethod = TRsaHashMethod::hmMD5;
    // Generation is long: the window repaints after each prime.
    m_cipher.OnProgress = [this](TBaseComponent&, bool&) { m_view.Repaint(); };
}

void RsaPageModel::Initialize() {
    m_view.SetItemIndex(ComboBox_KeySize, static_cast<int>(TAsymKeySize::aks512));
    m_view.SetText(TextEdit_Iterations, "20");
    m_view.SetText(TextEdit_PassPhrase, "BcazbbBtozys");
    m_view.SetChecked(CheckBox_CopyReversed, true);
    m_view.SetEnabled(CheckBox_CopyReversed, false);
    m_view.SetChecked(RadioButton_RsaHex, true);
    m_view.SetItemIndex(ComboBox_Hash, static_cast<int>(TRsaHashMethod::hmSHA1));
    for (const MemoLength& m : kMemoLengths) {
        m_view.SetText(m.label, LengthCaption(0));
    }
    m_view.SetText(Memo1, RsaTheoryText());
    m_view.SetEnabled(Button7, true);
}

void RsaPageModel::StartUp() {
    // The signature component keeps its size until the first generation.
    const int index = m_view.ItemIndex(ComboBox_KeySize);
    if (index >= 0 && index < static_cast<int>(kKeySizeItems.size())) {
        m_cipher.SetKeySize(static_cast<TAsymKeySize>(index));
    }
    LoadKeyPair();
    ShowKeyPair();
    SetMemo(Memo_RsaData, std::string(kSampleData));
    SetMemo(Memo_RsaEncrypted, std::string(kSampleEncrypted));
    SetMemo(Memo_RawP, std::string(kSampleP));
    SetMemo(Memo_RawQ, std::string(kSampleQ));
}

// ---- "RSA" ----

void RsaPageModel::Button2Click() {
    const auto start = std::chrono::steady_clock::now();
    m_view.SetBusyCursor(true);
    m_view.SetStatusText("Generating key pair, this may take a while");
    m_view.Repaint();
    {
        const AtExit done([this, start] {
            m_view.SetBusyCursor(false);
            const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(
                std::chrono::steady_clock::now() - start);
            m_view.SetStatusText(" Generation time: " + FormatElapsed(elapsed));
        });
        const std::uint8_t iterations = IterationsFromText(m_view.Text(TextEdit_Iterations));
        const int index = m_view.ItemIndex(ComboBox_KeySize);
        if (index < 0 || index >= static_cast<int>(kKeySizeItems.size())) {
            throw RzError("Choose a key size");
        }
        const auto size = static_cast<TAsymKeySize>(index);
        // The signature component refuses sizes the cipher takes: it is asked first, so that a
        // refusal leaves both components and their keys as they were.
        m_signer.SetKeySize(size);
        m_cipher.SetKeySize(size);
        m_cipher.PrimeTestIterations = iterations;
        m_signer.PrimeTestIterations = iterations;
        m_cipher.GenerateKeyPair();
        CopyKeysToSigner();
    }
    ShowKeyPair();
}

void RsaPageModel::Button11Click() {
    LoadKeyPair();
    ShowKeyPair();
}

void RsaPageModel::Button12Click() {
    SaveKeyPair();
}

void RsaPageModel::Button3Click() {
    CopyNumber(Memo_Modulus);
}

void RsaPageModel::Button4Click() {
    CopyNumber(Memo_PrivateD);
}

void RsaPageModel::Button10Click() {
    CopyNumber(Memo_PublicE);
}

void RsaPageModel::Button6Click() {
    auto [p, q] = PrimesFromMemos();
    TBigInt n = TBigInt::Product(p, q);
    TRsaKey& key = m_cipher.PrivateKey();
    key.P() = std::move(p);
    key.Q() = std::move(q);
    key.Modulus() = std::move(n);
    SetMemo(Memo_Modulus, key.Modulus().ToHexText());
}

void RsaPageModel::Button5Click() {
    auto [p, q] = PrimesFromMemos();
    TBigInt p1 = p;
    p1.SubtractByte(1);
    TBigInt q1 = q;
    q1.SubtractByte(1);
    TBigInt p1q1 = TBigInt::Product(p1, q1);
    TRsaKey& key = m_cipher.PrivateKey();
    key.P() = std::move(p);
    key.Q() = std::move(q);
    key.P1Q1() = std::move(p1q1);
    SetMemo(Memo_RawP1Q1, key.P1Q1().ToHexText());
}

void RsaPageModel::LoadKeyPair() {
    const std::filesystem::path privateName = PrivateKeyFileName();
    const std::filesystem::path publicName = PublicKeyFileName();
    std::error_code error;
    if (!std::filesystem::exists(privateName, error) || !std::filesystem::exists(publicName, error)) {
        return;
    }
    {
        const BusyScope busy(m_view);
        const Wiped<std::string> passPhrase(m_view.Text(TextEdit_PassPhrase));
        m_cipher.PrivateKey().PassPhrase = passPhrase.value;
        m_cipher.PublicKey().PassPhrase = passPhrase.value;
        rz::LoadKeyPair(m_cipher.PrivateKey(), m_cipher.PublicKey(), privateName, publicName);
    }
    CopyKeysToSigner();
}

void RsaPageModel::SaveKeyPair() {
    const BusyScope busy(m_view);
    const Wiped<std::string> passPhrase(m_view.Text(TextEdit_PassPhrase));
    m_cipher.PrivateKey().PassPhrase = passPhrase.value;
    m_cipher.PublicKey().PassPhrase = passPhrase.value;
    // An installed program's data folder does not exist before its first key pair.
    CreateKeyFileFolder();
    rz::SaveKeyPair(m_cipher.PrivateKey(), m_cipher.PublicKey(), PrivateKeyFileName(), PublicKeyFileName());
}

void RsaPageModel::ShowKeyPair() {
    const TRsaKey& privateKey = m_cipher.PrivateKey();
    const std::pair<RsaControl, const TBigInt*> shown[] = {
        {Memo_PublicE, &m_cipher.PublicKey().Exponent()},
        {Memo_PrivateD, &privateKey.Exponent()},
        {Memo_Modulus, &privateKey.Modulus()},
        {Memo_RawP, &privateKey.P()},
        {Memo_RawQ, &privateKey.Q()},
        {Memo_RawP1Q1, &privateKey.P1Q1()},
    };
    for (const auto& [memo, number] : shown) {
        m_view.SetText(memo, number->ToHexText());
    }
    UpdateRsaLengths();
}

// ---- "Crypt 'n'Sign" ----

void RsaPageModel::Button8Click() {
    ByteString result;
    {
        const BusyScope busy(m_view, "");
        m_view.SetStatusText("Encrypting data...");
        const Wiped<ByteString> data(DataBytes());
        result = EncipherBytes(data.value, m_cipher.PublicKey());
    }
    m_view.SetText(Memo_RsaEncrypted, BytesToHex(result));
    m_view.SetText(Memo_RsaDecrypted, "");
    UpdateRsaLengths();
}

void RsaPageModel::Button9Click() {
    Wiped<ByteString> result;
    {
        const BusyScope busy(m_view, "");
        const ByteString cipher = HexToBytes(m_view.Text(Memo_RsaEncrypted));
        m_view.SetStatusText("Dencrypting data...");
        result.value = DecipherBytes(cipher, m_cipher.PrivateKey());
    }
    // One character a byte, whatever the Text/Hex choice.
    SetMemo(Memo_RsaDecrypted, TextFromBytes(result.value));
}

void RsaPageModel::Button_RsaSignClick() {
    {
        const BusyScope busy(m_view, "Done");
        m_view.SetStatusText("Signing the data...");
        const Wiped<ByteString> data(DataBytes());
        m_signer.HashMethod = m_view.ItemIndex(ComboBox_Hash) == static_cast<int>(TRsaHashMethod::hmSHA1)
                                  ? TRsaHashMethod::hmSHA1
                                  : TRsaHashMethod::hmMD5;
        m_signer.SignBuffer(data.value);
    }
    SetMemo(Memo_RsaSignature, m_signer.Signature().ToHexText());
}

void RsaPageModel::Button_RsaVerifyClick() {
    const Wiped<ByteString> data(DataBytes());
    // The signature examined is the one the user sees; the hash stays the one of the last signing.
    m_signer.Signature() = SignatureFromText(m_view.Text(Memo_RsaSignature));
    const bool passed = m_signer.VerifyBuffer(data.value);
    m_view.SetStatusColor(passed ? StatusColor::Black : StatusColor::Red);
    m_view.SetStatusText(passed ? "RSA signature verification PASSED OK"
                                : "RSA signature verification FAILED");
}

void RsaPageModel::UpdateRsaLengths() {
    const bool hex = m_view.Checked(RadioButton_RsaHex);
    for (const MemoLength& m : kMemoLengths) {
        const std::size_t characters = m_view.TextLength(m.memo);
        const bool digits = m.memo != Memo_RsaData || hex;
        m_view.SetText(m.label, LengthCaption(digits ? (characters + 1) / 2 : characters));
    }
}

// ---- "RSA theory" ----

void RsaPageModel::Button7Click() {
    // Once only: the button stays disabled until the program ends.
    if (!m_view.Enabled(Button7)) {
        return;
    }
    m_view.SetEnabled(Button7, false);
    for (const std::string& line : RsaDemoLines()) {
        m_view.AppendLine(Memo1, line);
    }
}

// ---- helpers ----

ByteString RsaPageModel::DataBytes() const {
    const std::string text = m_view.Text(Memo_RsaData);
    return m_view.Checked(RadioButton_RsaHex) ? HexToBytes(text) : BytesFromText(text);
}

std::pair<TBigInt, TBigInt> RsaPageModel::PrimesFromMemos() const {
    const TRsaKey& key = m_cipher.PrivateKey();
    std::pair<TBigInt, TBigInt> primes;
    SetFromHex(key, primes.first, m_view.Text(Memo_RawP));
    SetFromHex(key, primes.second, m_view.Text(Memo_RawQ));
    return primes;
}

void RsaPageModel::CopyKeysToSigner() {
    CopyNumbers(m_cipher.PrivateKey(), m_signer.PrivateKey());
    CopyNumbers(m_cipher.PublicKey(), m_signer.PublicKey());
}

void RsaPageModel::CopyNumber(RsaControl memo) {
    const std::string text = m_view.Text(memo);
    m_view.SetClipboardText(m_view.Checked(CheckBox_CopyReversed) ? ReverseHexBytes(text) : text);
}

void RsaPageModel::SetMemo(RsaControl memo, const std::string& text) {
    m_view.SetText(memo, text);
    UpdateRsaLengths();
}

std::uint8_t RsaPageModel::IterationsFromText(std::string_view text) {
    const std::string s(text);
    errno = 0;
    char* end = nullptr;
    const long long n = std::strtoll(s.c_str(), &end, 10);
    const bool valid = !s.empty() && *end == '\0' && errno == 0 && n >= INT_MIN && n <= INT_MAX &&
                       s.find_first_of(" \t\r\n") == std::string::npos;
    return static_cast<std::uint8_t>(valid ? static_cast<unsigned long long>(n) & 0xFF : 20);
}

std::string RsaPageModel::FormatElapsed(std::chrono::milliseconds elapsed) {
    const long long ms = std::max<long long>(elapsed.count(), 0);
    char text[32];
    std::snprintf(text, sizeof text, "%02lld:%02lld.%03lld", ms / 60000, ms / 1000 % 60, ms % 1000);
    return text;
}

std::string RsaPageModel::ReverseHexBytes(std::string_view text) {
    std::string digits(text);
    std::erase_if(digits, [](char c) { return c == ' ' || c == '\r' || c == '\n'; });
    std::reverse(digits.begin(), digits.end());
    return SwapDigitPairs(digits);
}

std::string RsaPageModel::LengthCaption(std::size_t bytes) {
    char text[48];
    std::snprintf(text, sizeof text, "%zu B   %zu b", bytes, bytes * 8);
    return text;
}

} // namespace rz
