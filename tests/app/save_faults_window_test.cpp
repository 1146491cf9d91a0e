// Saves from the window under faults: the settings file at close and the key pair from "Save Key
// Pair". Whatever fails, the old file survives byte for byte, one box names the file and the
// system's reason, and the window goes on working: the same save succeeds once the fault is gone.
#include "window_fixture.h"

#include "core/file_writer.h"
#include "rsa/asym_keys.h"

#include <QComboBox>
#include <QTabWidget>

#include <cerrno>
#include <cstring>
#include <system_error>

namespace rz::test {
namespace {

namespace fs = std::filesystem;

enum class Target { Settings, PrivateKey, PublicKey };

struct Fault {
    const char* name;
    FileWriteStep step;
    int error; // 0: a folder stands where the file should be
};

constexpr Fault kFaults[] = {
    {"read-only file system", FileWriteStep::Create, EROFS},
    {"full file system, half written", FileWriteStep::Write, ENOSPC},
    {"disk error at the flush", FileWriteStep::Sync, EIO},
    {"disk error at the close", FileWriteStep::Close, EIO},
    {"rename refused", FileWriteStep::Rename, EACCES},
    {"folder at the file's path", FileWriteStep::Create, 0},
};

std::string Bytes(const fs::path& name) {
    std::ifstream in(name, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

class SaveFaultsWindowTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        ASSERT_TRUE(m_keys.isValid());
        SetKeyFileBase(fs::path(m_keys.path().toStdString()) / "rizazovi");
    }
    void TearDown() override {
        SetFileWriteFault({});
        WindowTest::TearDown();
        SetKeyFileBase({});
    }

    fs::path PathOf(Target t) const {
        return t == Target::Settings     ? IniPath()
               : t == Target::PrivateKey ? PrivateKeyFileName()
                                         : PublicKeyFileName();
    }
    // The save that writes the target: the close for the settings, the page's button for keys.
    bool Save(Target t) {
        if (t == Target::Settings) {
            return Close();
        }
        Find<QTabWidget>("PageControl1")->setCurrentIndex(1);
        const std::size_t shown = boxes.size();
        Click("Button12");
        return boxes.size() == shown;
    }
    // A small key pair on the page, written to its files.
    void SaveNewPair() {
        Find<QTabWidget>("PageControl1")->setCurrentIndex(1);
        auto* size = Find<QComboBox>("ComboBox_KeySize");
        size->setCurrentIndex(size->findText(QStringLiteral("256")));
        Click("Button2");
        ASSERT_TRUE(Save(Target::PrivateKey)) << boxes.back().text.toStdString();
    }

private:
    QTemporaryDir m_keys;
};

TEST_F(SaveFaultsWindowTest, EveryFaultKeepsTheOldFileAndTellsWhy) {
    for (const Target target : {Target::Settings, Target::PrivateKey, Target::PublicKey}) {
        for (const Fault& fault : kFaults) {
            SCOPED_TRACE(std::string(fault.name) + " on " + PathOf(target).filename().string());
            boxes.clear();
            // An old settings file and an old key pair, as an earlier session left them.
            WriteIni("[Main]\nLeft=110\n");
            Open();
            SaveNewPair();
            Edit("TextEdit_KeyA")->setText(QStringLiteral("0123456789ABCDEF"));
            const fs::path path = PathOf(target);
            std::string old = Bytes(path);
            if (fault.error == 0) {
                fs::remove(path);
                fs::create_directory(path);
                old.clear();
            } else {
                SetFileWriteFault([&](FileWriteStep step, const fs::path& name) {
                    return step == fault.step && name.filename() == path.filename() ? fault.error : 0;
                });
            }
            const std::string otherKey =
                Bytes(target == Target::PublicKey ? PrivateKeyFileName() : PublicKeyFileName());

            EXPECT_FALSE(Save(target));
            ASSERT_EQ(boxes.size(), 1u);
            const std::string text = boxes[0].text.toStdString();
            EXPECT_NE(text.find(path.string()), std::string::npos) << text;
            const std::string reason =
                std::generic_category().message(fault.error != 0 ? fault.error : EISDIR);
            EXPECT_NE(text.find(reason), std::string::npos) << text;
            if (fault.error == 0) {
                EXPECT_TRUE(fs::is_directory(path));
            } else {
                EXPECT_EQ(Bytes(path), old);
            }
            if (target != Target::Settings) {
                // A pair is replaced both or neither.
                EXPECT_EQ(Bytes(target == Target::PublicKey ? PrivateKeyFileName() : PublicKeyFileName()),
                          otherKey);
            }
            for (const auto& entry : fs::directory_iterator(path.parent_path())) {
                EXPECT_EQ(entry.path().filename().string().find(".tmp"), std::string::npos) << entry.path();
            }

            // The window goes on: a run works, and the save succeeds once the fault is gone.
            EXPECT_TRUE(Form().isVisible());
            Click("RadioButton_DesEcb");
            LongMemo("Memo_Data")->setPlainText(QStringLiteral("0000000000000000"));
            Click("Button_Encrypt");
            EXPECT_FALSE(ResultText().isEmpty());
            SetFileWriteFault({});
            if (fault.error == 0) {
                fs::remove(path);
            }
            boxes.clear();
            EXPECT_TRUE(Save(target));
            EXPECT_TRUE(boxes.empty()) << (boxes.empty() ? "" : boxes[0].text.toStdString());
            EXPECT_TRUE(fs::is_regular_file(path));
            if (target != Target::Settings) {
                ASSERT_TRUE(Close());
            }
        }
    }
}

// A key file replaced by a symbolic link: the save puts a file of its own in place of the link
// and leaves the file the link pointed at alone.
TEST_F(SaveFaultsWindowTest, KeyFileLinkIsReplacedAndItsTargetKept) {
    Open();
    SaveNewPair();
    const fs::path victim = PrivateKeyFileName().parent_path() / "victim";
    std::ofstream(victim) << "not a key";
    fs::remove(PrivateKeyFileName());
    fs::create_symlink(victim, PrivateKeyFileName());
    EXPECT_TRUE(Save(Target::PrivateKey));
    EXPECT_FALSE(fs::is_symlink(PrivateKeyFileName()));
    EXPECT_EQ(Bytes(victim), "not a key");
    EXPECT_EQ(fs::status(PrivateKeyFileName()).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);
}

} // namespace
} // namespace rz::test
