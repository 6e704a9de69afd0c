// The about box's texts and picture, and the program's own icons.

#include "screenshot.h"

#include "gui/app/aboutbox.h"
#include "gui/resources/programicons.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>

using namespace provixm;

// Qt Test runs the private slots as separate test functions, so a helper added among them would be
// run as a test too.
class AboutBoxTest : public QObject {
    Q_OBJECT

private slots:
    // The widgets are looked up by object name, so renaming one in the box breaks this test even
    // if the box looks the same.
    void showsTheProgramAndItsPurpose() {
        gui::AboutBox about;
        about.show();
        QVERIFY(QTest::qWaitForWindowExposed(&about));
        QCOMPARE(about.windowTitle(), QStringLiteral("О программе"));
        QCOMPARE(about.findChild<QLabel*>(QStringLiteral("ProductName"))->text(),
                 QStringLiteral("Korvant ProvixМ v2.60"));
        QCOMPARE(
            about.findChild<QLabel*>(QStringLiteral("Comments"))->text(),
            QStringLiteral("Программа поверки и регулировки \nсчетчиков электрической энергии."));
        auto* picture = about.findChild<QLabel*>(QStringLiteral("ProgramIcon"));
        QVERIFY(picture && !picture->pixmap().isNull());
        // Has to come before the click, which hides the box.
        gui::test::Screenshot::save(about, QStringLiteral("aboutbox"));
        QTest::mouseClick(about.findChild<QPushButton*>(QStringLiteral("OKButton")),
                          Qt::LeftButton);
        // No event loop runs in between, so the button must hide the box within the click itself.
        QVERIFY(!about.isVisible());
    }

    void iconsAreDrawnAtTheToolBarsSize() {
        const QList<std::pair<const char*, QIcon>> icons = {
            {"Program", gui::ProgramIcons::Program()},
            {"AHand", gui::ProgramIcons::AHand()},
            {"AAutoRegul", gui::ProgramIcons::AAutoRegul()},
            {"AAutoMistake", gui::ProgramIcons::AAutoMistake()},
        };
        QList<QImage> images;
        for (const auto& [name, icon] : icons) {
            const QImage image = icon.pixmap(40, 40).toImage();
            QVERIFY2(!image.isNull(), name);
            // Drawn: neither empty nor one flat colour.
            QSet<QRgb> colours;
            // Every second pixel in both directions is enough: a 40 by 40 image gives 400 samples.
            for (int y = 0; y < image.height(); y += 2)
                for (int x = 0; x < image.width(); x += 2)
                    colours.insert(image.pixel(x, y));
            QVERIFY2(colours.size() > 3, name);
            for (const QImage& other : images)
                QVERIFY2(image != other, name);
            // Added after the comparison, so an icon is not compared with itself; four icons make
            // six pairs.
            images << image;
        }
        // A resource path that does not exist must give a null icon.
        QVERIFY(gui::ProgramIcons::FromSvg(QStringLiteral(":/icons/none.svg")).isNull());
    }
};

QTEST_MAIN(AboutBoxTest)
#include "aboutbox_test.moc"
