#include "linktestsupport.h"

#include "link/conversions.h"

namespace {

[[maybe_unused]] const bool registered = [] {
    ::testing::AddGlobalTestEnvironment(new QtEnvironment);
    return true;
}();

} // namespace

void QtEnvironment::SetUp() {
    static int argc = 1;
    static char name[] = "link_test";
    static char* argv[] = {name, nullptr};
    app_ = new QCoreApplication(argc, argv);
}

void QtEnvironment::TearDown() {
    delete app_;
    app_ = nullptr;
}

QByteArray displayCode(const QByteArray& text) {
    QByteArray out;
    for (char c : text) {
        bool found = false;
        for (int b = 0x30; b <= 0x58 && !found; ++b) {
            if (provixm::link::DecodeIndicator(QByteArray(1, char(b))) == QByteArray(1, c)) {
                out.append(char(b));
                found = true;
            }
        }
        if (!found)
            out.append(c);
    }
    return out;
}
