/*
 * Checks that a QuoteEditorHost opens one editor frame on its first Show, returns that frame again
 * on later calls, runs each named set-up step once, and deletes the frame when the host leaves
 * scope. Attaching a step under a name already used replaces that step in its first position.
 */
#include "QuoteEditorFixture.h"

#include "quoteeditor/QuoteEditorHost.h"

namespace {

TEST_F(QuoteEditorTest, TheHostOpensOneFrameWithItsSetUpsAndClosesItWhenItGoes) {
    // Declared outside the host's scope so the last check can see the pointer turn null once the
    // frame is deleted.
    QPointer<mdiQuoteEd> opened;
    {
        QuoteEditorHost host(app);
        QStringList ran;
        host.AddSetUp(QStringLiteral("mail"), [&ran](mdiQuoteEd&) { ran << "mail, first"; });
        host.AddSetUp(QStringLiteral("browser"), [&ran](mdiQuoteEd&) { ran << "browser"; });
        // Attached again: replaces its own step and keeps its place.
        host.AddSetUp(QStringLiteral("mail"), [&ran](mdiQuoteEd&) { ran << "mail, again"; });
        EXPECT_EQ(host.Current(), nullptr);

        opened = host.Show();
        ASSERT_NE(opened, nullptr);
        EXPECT_EQ(&opened->session(), &app);
        EXPECT_EQ(host.Show(), opened.data());
        EXPECT_EQ(host.Current(), opened.data());
        // Two entries after the second Show mean the steps ran on the first Show only.
        EXPECT_EQ(ran, QStringList({"mail, again", "browser"}));
    }
    EXPECT_TRUE(opened.isNull());
}

} // namespace
