// rizazovi-cli: the command-line twin of the "DES" page. It sets the page model's fields as a
// user would, presses a button and prints what the Result field shows.

#include "cli/ec_commands.h"
#include "cli/key_commands.h"
#include "cli/options.h"
#include "cli/payments_commands.h"
#include "cli/rsa_commands.h"
#include "core/errors.h"
#include "model/des_page_model.h"
#include "model/des_page_state.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

using rz::DesControl;
using rz::cli::kExitError;
using rz::cli::kExitUsage;
using rz::cli::UsageError;

const char* const kUsage =
    "usage: rizazovi-cli --mode NAME [--key-a HEX] [--key-b HEX] [--key-c HEX] [--iv HEX]\n"
    "                    [--ascii] [--decrypt] [--hmac] [--no-len] [--shift N] [--java]\n"
    "                    [--data TEXT | --data-file PATH | --data -]\n"
    "       rizazovi-cli --list-modes\n"
    "       rizazovi-cli kcv --key HEX [--aes]\n"
    "       rizazovi-cli parity --key HEX [--adjust]\n"
    "       rizazovi-cli rsa ...\n"
    "       rizazovi-cli ec curves | ec generate [--curve NAME]\n"
    "       rizazovi-cli pin|luhn|components ...\n"
    "       rizazovi-cli --help | --version\n"
    "\n"
    "--mode takes the operation's caption (\"Triple DES CBC\") or its number; --list-modes lists them\n"
    "with the fields each uses. Without --data the data is empty, as an empty Data field is.\n"
    "Prints the Result text, one line per line, one byte per character (ISO 8859-1).\n"
    "kcv prints the check value of a DES key of 16, 32 or 48 digits (of an AES-128 key with --aes);\n"
    "parity tells whether every byte has odd parity, or prints the key with odd parity (--adjust).\n";

struct Options {
    std::string mode;
    std::optional<std::string> keyA, keyB, keyC, iv;
    bool ascii = false, decrypt = false, hmac = false, noLen = false, java = false;
    std::optional<int> shift;
    rz::cli::DataSource data;
};

Options Parse(const std::vector<std::string>& list) {
    Options o;
    rz::cli::ArgReader args(list);
    while (!args.Done()) {
        const std::string& a = args.Next();
        if (a == "--mode") {
            o.mode = args.Value();
        } else if (a == "--key-a") {
            o.keyA = args.Value();
        } else if (a == "--key-b") {
            o.keyB = args.Value();
        } else if (a == "--key-c") {
            o.keyC = args.Value();
        } else if (a == "--iv") {
            o.iv = args.Value();
        } else if (a == "--ascii") {
            o.ascii = true;
        } else if (a == "--decrypt") {
            o.decrypt = true;
        } else if (a == "--hmac") {
            o.hmac = true;
        } else if (a == "--no-len") {
            o.noLen = true;
        } else if (a == "--java") {
            o.java = true;
        } else if (a == "--shift") {
            o.shift = static_cast<int>(args.Number(0, 32, "--shift takes a whole number from 0 to 32"));
        } else if (!o.data.Take(a, args)) {
            throw UsageError{"unknown argument " + a};
        }
    }
    if (o.mode.empty()) {
        throw UsageError{"--mode is required"};
    }
    o.data.RequireAtMostOne();
    return o;
}

const rz::ModeInfo* FindMode(const std::string& name) {
    if (!name.empty() && name.find_first_not_of("0123456789") == std::string::npos && name.size() <= 3) {
        return rz::ModeByNumber(std::stoi(name));
    }
    return rz::ModeByCaption(name);
}

// Refuses what the window would not let a user do in that state.
void Require(const rz::IDesPageView& page, DesControl c, const std::string& what) {
    if (!page.Enabled(c)) {
        throw UsageError{what + " is not available in this mode"};
    }
}

// Writes the Result text, given in pieces, one line per line: CR LF becomes LF, the last line gets
// an LF too, and the text ends at a NUL as the window's field shows it. Lines are gathered in one
// small buffer, never in a copy of the whole text.
class ResultPrinter {
public:
    void Add(std::string_view piece) {
        if (m_ended || piece.empty()) {
            return;
        }
        if (const std::size_t nul = piece.find('\0'); nul != std::string_view::npos) {
            piece = piece.substr(0, nul);
            m_ended = true;
        }
        if (piece.empty()) {
            return;
        }
        const char* p = piece.data();
        const char* const end = p + piece.size();
        if (m_heldCr) {
            m_heldCr = false;
            if (*p == '\n') {
                Put("\n", 1);
                ++p;
            } else {
                Put("\r", 1);
            }
        }
        while (p < end) {
            const auto* cr =
                static_cast<const char*>(std::memchr(p, '\r', static_cast<std::size_t>(end - p)));
            if (cr == nullptr) {
                Put(p, static_cast<std::size_t>(end - p));
                break;
            }
            Put(p, static_cast<std::size_t>(cr - p));
            if (cr + 1 == end) {
                m_heldCr = true; // its LF may start the next piece
            } else if (cr[1] == '\n') {
                Put("\n", 1);
                ++cr;
            } else {
                Put("\r", 1); // a CR on its own stays
            }
            p = cr + 1;
        }
        const bool crLf = piece.size() >= 2 ? piece.ends_with("\r\n") : m_lastCr && piece == "\n";
        m_lastCr = piece.back() == '\r';
        m_endsWithCrLf = crLf;
        m_shown = true;
    }

    void Finish() {
        if (m_heldCr) {
            Put("\r", 1);
        }
        if (m_shown && !m_endsWithCrLf) {
            Put("\n", 1);
        }
        Flush();
    }

private:
    static constexpr std::size_t kBuffer = 1 << 16;

    void Put(const char* p, std::size_t n) {
        if (m_fill + n > kBuffer) {
            Flush();
        }
        if (n >= kBuffer) {
            std::fwrite(p, 1, n, stdout);
        } else {
            std::memcpy(m_buffer.data() + m_fill, p, n);
            m_fill += n;
        }
    }
    void Flush() {
        std::fwrite(m_buffer.data(), 1, m_fill, stdout);
        m_fill = 0;
    }

    std::array<char, kBuffer> m_buffer;
    std::size_t m_fill = 0;
    bool m_ended = false;        // a NUL was seen
    bool m_heldCr = false;       // the last piece ended with a CR not written yet
    bool m_lastCr = false;       // the last piece's last character is a CR
    bool m_endsWithCrLf = false; // the text so far ends with CR LF
    bool m_shown = false;        // some text was shown
};

int RunDesPage(const std::vector<std::string>& args) {
    const Options o = Parse(args);
    const rz::ModeInfo* mode = FindMode(o.mode);
    if (mode == nullptr) {
        throw UsageError{"unknown mode " + o.mode + " (see --list-modes)"};
    }

    rz::DesPageState page;
    rz::DesPageModel model(page);
    model.Initialize();
    if (o.ascii) {
        model.ClickRadio(DesControl::RadioButton_DataASCIIText);
    }
    model.SelectMode(mode->mode);
    // The HMAC box enables the key fields, so it is ticked before they are typed.
    if (o.hmac) {
        Require(page, DesControl::CheckBox_HMAC, "HMAC");
        model.ClickHmac(true);
    }
    const std::pair<const std::optional<std::string>*, DesControl> keys[] = {
        {&o.keyA, DesControl::TextEdit_KeyA},
        {&o.keyB, DesControl::TextEdit_KeyB},
        {&o.keyC, DesControl::TextEdit_KeyC},
        {&o.iv, DesControl::TextEdit_IV},
    };
    for (const auto& [text, field] : keys) {
        if (*text) {
            Require(page, field, std::string(rz::ControlName(field)));
            // The window's field stops at its length; here a longer text is refused, not cut.
            if (static_cast<int>((*text)->size()) > page.MaxLength(field)) {
                throw UsageError{std::string(rz::ControlName(field)) + " takes at most " +
                                 std::to_string(page.MaxLength(field)) + " characters in this mode"};
            }
            model.TypeText(field, **text);
        }
    }
    if (o.noLen) {
        Require(page, DesControl::CheckBox_WithLength, "+Len");
        page.SetChecked(DesControl::CheckBox_WithLength, false);
    }
    if (o.shift) {
        Require(page, DesControl::SpinEdit_Shift, "--shift");
        page.SetValue(DesControl::SpinEdit_Shift, *o.shift);
    }
    if (o.java) {
        Require(page, DesControl::RadioButton_JavaOutput, "Java byte output");
        model.ClickRadio(DesControl::RadioButton_JavaOutput);
    }
    // The data goes to the run as it is read, not through the Data field.
    const std::unique_ptr<rz::DataText> data = o.data.Open();

    const DesControl button = o.decrypt ? DesControl::Button_Dencrypt : DesControl::Button_Encrypt;
    if (!page.Enabled(button)) {
        std::fprintf(stderr, "rizazovi-cli: %s is disabled in mode \"%s\" with these fields\n",
                     o.decrypt ? "Decrypt" : "Encrypt", std::string(mode->caption).c_str());
        return kExitUsage;
    }
    // The Result text is printed as the run forms it, not kept: it may be several times the size
    // of the data.
    ResultPrinter printer;
    model.Button_EncryptClick(button, *data, [&printer](std::string_view piece) { printer.Add(piece); });
    printer.Finish();
    if (page.lastError.shown) {
        std::fprintf(stderr, "%s\n", rz::Printable(page.lastError.text).c_str());
        return kExitError;
    }
    return 0;
}

int RunMain(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    try {
        if (!args.empty() && args[0] == "rsa") {
            return rz::RunRsaCommand(argc - 1, argv + 1);
        }
        if (!args.empty() && args[0] == "ec") {
            return rz::RunEcCommand(std::vector<std::string>(args.begin() + 1, args.end()), std::cout,
                                    std::cerr);
        }
        if (!args.empty() && args[0] == "kcv") {
            return rz::cli::RunKcvCommand({args.begin() + 1, args.end()});
        }
        if (!args.empty() && args[0] == "parity") {
            return rz::cli::RunParityCommand({args.begin() + 1, args.end()});
        }
        if (rz::IsPaymentsCommand(args)) {
            return rz::RunPaymentsCommand(args, std::cout, std::cerr);
        }
        if (args.size() == 1 && args[0] == "--list-modes") {
            std::fputs(rz::cli::ModeList().c_str(), stdout);
            return 0;
        }
        if (args.size() == 1 && args[0] == "--version") {
            std::printf("rizazovi-cli %s\n", RZ_VERSION_TEXT);
            return 0;
        }
        if (args.size() == 1 && (args[0] == "--help" || args[0] == "-h")) {
            std::fputs(kUsage, stdout);
            return 0;
        }
        return RunDesPage(args);
    } catch (const UsageError& e) {
        std::fprintf(stderr, "rizazovi-cli: %s\n\n%s", rz::Printable(e.message).c_str(), kUsage);
        return kExitUsage;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", rz::Printable(e.what()).c_str());
        return kExitError;
    }
}

} // namespace

int main(int argc, char** argv) {
    return rz::cli::FinishOutput(RunMain(argc, argv));
}
