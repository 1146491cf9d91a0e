// The run with its Data text given in pieces (as the command line reads files and standard input)
// against the run over the Data field: the same Result text, the same error.

#include "core/errors.h"
#include "tests/model/page_fixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace rz {
namespace {

using enum DesControl;
using test::Page;

// A text handed over in the pieces between the cuts; empty pieces are left out, as an empty piece
// ends the text. It can be read again when asked to (as a file can).
class CutText final : public DataText {
public:
    CutText(std::string text, std::vector<std::size_t> cuts, bool again = false)
        : m_text(std::move(text)), m_cuts(std::move(cuts)), m_again(again) {
        m_cuts.push_back(m_text.size());
    }
    bool CanReadAgain() const override { return m_again; }
    void ReadAgain() override {
        ASSERT_TRUE(m_again);
        m_next = 0;
        m_from = 0;
    }
    std::string_view NextPiece() override {
        while (m_next < m_cuts.size()) {
            const std::size_t to = m_cuts[m_next++];
            const std::string_view piece = std::string_view(m_text).substr(m_from, to - m_from);
            m_from = to;
            if (!piece.empty()) {
                return piece;
            }
        }
        return {};
    }

private:
    std::string m_text;
    std::vector<std::size_t> m_cuts;
    bool m_again;
    std::size_t m_next = 0;
    std::size_t m_from = 0;
};

// What a run shows: the Result text, or the message of its error.
std::string Outcome(Page& page, const std::function<void()>& run) {
    page.view.SetText(Memo_Result, "before");
    try {
        run();
    } catch (const RzError& e) {
        EXPECT_EQ(page.Result(), "before");
        return std::string("error: ") + e.what();
    }
    return page.Result();
}

// The run handing its Result text on in pieces: the text handed on, or the message of its error,
// before which nothing may have been handed on.
std::string HandedOn(Page& page, DataText& text) {
    std::string handed;
    try {
        page.model.Button_EncryptClick(Button_Encrypt, text,
                                       [&](std::string_view piece) { handed += piece; });
    } catch (const RzError& e) {
        EXPECT_EQ(handed, "") << "handed on before the error";
        return std::string("error: ") + e.what();
    }
    return handed;
}

struct ModeSetup {
    const char* name;
    std::function<void(Page&)> apply;
};

void Keys(Page& p, const char* a, const char* b) {
    p.Type(TextEdit_KeyA, a);
    p.Type(TextEdit_KeyB, b);
}

const ModeSetup kSetups[] = {
    {"SHA1", [](Page& p) { p.model.SelectMode(6); }},
    {"SHA256", [](Page& p) { p.model.SelectMode(7); }},
    {"MD5", [](Page& p) { p.model.SelectMode(8); }},
    {"HMAC SHA256",
     [](Page& p) {
         p.model.SelectMode(7);
         p.model.ClickHmac(true);
         Keys(p, "0B0B0B0B0B0B0B0B", "0B0B0B0B");
     }},
    {"HMAC SHA1 with bad key",
     [](Page& p) {
         p.model.SelectMode(6);
         p.model.ClickHmac(true);
         Keys(p, "0B0B", "0B0X");
     }},
    {"CRC32",
     [](Page& p) {
         p.model.SelectMode(17);
         p.Type(TextEdit_IV, "1234ABCD");
     }},
    {"CRC16", [](Page& p) { p.model.SelectMode(18); }},
    {"AES CMAC",
     [](Page& p) {
         p.model.SelectMode(16);
         Keys(p, "2B7E151628AED2A6", "ABF7158809CF4F3C");
     }},
    {"EMV MAC",
     [](Page& p) {
         p.model.SelectMode(9);
         Keys(p, "0123456789ABCDEF", "FEDCBA9876543210");
     }},
    {"Des Signature",
     [](Page& p) {
         p.model.SelectMode(12);
         p.Type(TextEdit_KeyA, "0123456789ABCDEF");
     }},
    {"DES ECB",
     [](Page& p) {
         p.model.SelectMode(0);
         p.Type(TextEdit_KeyA, "0123456789ABCDEF");
     }},
    {"Triple DES ECB, three keys",
     [](Page& p) {
         p.model.SelectMode(2);
         Keys(p, "0123456789ABCDEF", "FEDCBA9876543210");
         p.Type(TextEdit_KeyC, "89ABCDEF01234567");
     }},
    {"Triple DES CBC, two keys",
     [](Page& p) {
         p.model.SelectMode(3);
         Keys(p, "0123456789ABCDEF", "FEDCBA9876543210");
         p.Type(TextEdit_IV, "1234567890ABCDEF");
     }},
    {"AES 128 ECB",
     [](Page& p) {
         p.model.SelectMode(10);
         Keys(p, "2B7E151628AED2A6", "ABF7158809CF4F3C");
     }},
    {"AES 128 CBC",
     [](Page& p) {
         p.model.SelectMode(11);
         Keys(p, "2B7E151628AED2A6", "ABF7158809CF4F3C");
     }},
    {"Left shift", [](Page& p) { p.model.SelectMode(14); }},
    {"GSM Packing", [](Page& p) { p.model.SelectMode(13); }},
    {"Expand ASCII", [](Page& p) { p.model.SelectMode(5); }},
};

// Texts with an odd digit, CR LF, blanks and tabs where a cut may fall, and bad characters early
// and late.
const std::string kTexts[] = {
    "",
    "7",
    "0123456789ABCDEF0123456789abcdef",
    "01 23\r\n45\t67\r\n89 A",
    "0123456789ABCDEF0\r\n123456789ABCDEF01234",
    "\r\n 1\r\n2 \r\n",
    "01 2G",
    "G0",
    "0\r\nG",
    "0123456789ABCDEF\r\n0123456789ABCDEZ",
    "0123456789ABCDEF0123456789ABCDEF0123456789ABCDEF\r\n0Z",
};

// The same through a run that hands its Result text on in pieces, from a text that can be read again
// and from one that cannot.
TEST(DesDataPieces, EveryCutGivesTheFieldsResultAndError) {
    for (const ModeSetup& setup : kSetups) {
        for (const bool ascii : {false, true}) {
            for (const std::string& text : kTexts) {
                Page field;
                if (ascii) {
                    field.model.ClickRadio(RadioButton_DataASCIIText);
                }
                setup.apply(field);
                field.Type(Memo_Data, text);
                const std::string expected = Outcome(field, [&] { field.Encrypt(); });

                Page pieces;
                if (ascii) {
                    pieces.model.ClickRadio(RadioButton_DataASCIIText);
                }
                setup.apply(pieces);
                for (std::size_t i = 0; i <= text.size(); ++i) {
                    for (std::size_t j = i; j <= text.size(); j += 3) {
                        const auto where = [&] {
                            return std::string(setup.name) + (ascii ? " ASCII" : " Hex") + " \"" +
                                   Printable(text) + "\" cut at " + std::to_string(i) + ", " +
                                   std::to_string(j);
                        };
                        CutText cut(text, {i, j});
                        ASSERT_EQ(
                            Outcome(pieces, [&] { pieces.model.Button_EncryptClick(Button_Encrypt, cut); }),
                            expected)
                            << where();
                        for (const bool again : {false, true}) {
                            CutText handed(text, {i, j}, again);
                            ASSERT_EQ(HandedOn(pieces, handed), expected) << where() << " handed on";
                        }
                    }
                }
            }
        }
    }
}

// Bad data is named before a bad HMAC key, as when the data is converted before the digest runs.
TEST(DesDataPieces, BadDataIsNamedBeforeABadHmacKey) {
    Page p;
    p.model.SelectMode(7);
    p.model.ClickHmac(true);
    Keys(p, "0B0B", "0X");
    CutText bad("0011G2", {3});
    EXPECT_EQ(Outcome(p, [&] { p.model.Button_EncryptClick(Button_Encrypt, bad); }),
              "error: '$G2' is not a valid integer value");
    CutText good("001122", {3});
    EXPECT_EQ(Outcome(p, [&] { p.model.Button_EncryptClick(Button_Encrypt, good); }),
              "error: '$0X' is not a valid integer value");
}

// A data text of many pieces goes through the digest in bounded pieces and gives the digest of
// the whole, here against the field's run over the same text.
TEST(DesDataPieces, ManyPiecesGiveTheWholeDigest) {
    std::string text;
    for (int i = 0; i < 200000; ++i) {
        text += "0123456789abcdef"[i % 16];
        if (i % 61 == 60) {
            text += "\r\n";
        }
    }
    std::vector<std::size_t> cuts;
    for (std::size_t at = 1; at < text.size(); at += 4093) {
        cuts.push_back(at);
    }
    for (const int mode : {6, 7, 8, 9, 12, 16, 17, 18}) {
        Page field;
        field.model.SelectMode(mode);
        Keys(field, "0123456789ABCDEF", "FEDCBA9876543210");
        field.Type(Memo_Data, text);
        const std::string expected = Outcome(field, [&] { field.Encrypt(); });
        CutText cut(text, cuts);
        EXPECT_EQ(Outcome(field, [&] { field.model.Button_EncryptClick(Button_Encrypt, cut); }), expected)
            << mode;
    }
}

} // namespace
} // namespace rz
