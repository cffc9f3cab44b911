#pragma once

// What the font chooser and text bar tests share: the pinned font set they
// need (tests/data/fonts/dejavu.conf, set by their CTest entry), preferences
// of their own, an empty history and a registry without SHX fonts again
// afterwards.

#include "app/core/appstate.h"
#include "model/document/appprefs.h"
#include "model/shapes/fontregistry.h"
#include "model/undo/undomanager.h"
#include "tests/support/modalhands.h"

#include <QMenu>
#include <QStringList>

#include <gtest/gtest.h>

#include <functional>

#define REQUIRE_PINNED_FONTS()                                                                  \
    do {                                                                                        \
        if (!qEnvironmentVariableIsSet("FONTCONFIG_FILE"))                                      \
            GTEST_SKIP() << "runs under the pinned font set (PinnedFonts.ChooserDelegateAndTextBar)"; \
    } while (0)

class FontTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        saved = appState().prefs;
        appState().prefs = &prefs;
        appState().undoManager->clear();
    }
    void TearDown() override
    {
        // A menu answer not given holds the test body's locals.
        hands.forget();
        appState().undoManager->clear();
        fontRegistry().clearShxFonts();
        appState().prefs = saved;
    }
    // An SHX font as the folder loader registers it (no glyphs needed).
    static void addShx(const QString &family)
    {
        FontEntry entry;
        entry.flags = FontEntry::Shx;
        entry.family = entry.displayName = family;
        fontRegistry().addFont(entry);
        fontRegistry().sortFonts();
    }
    static FontEntry mark(const QString &family, uint32_t flags = 0)
    {
        FontEntry entry;
        entry.family = family;
        entry.flags = flags;
        return entry;
    }
    QStringList undoNames() const
    {
        QStringList names;
        for (MinNode *n = appState().undoManager->undoList.head; n; n = n->next)
            names.prepend(static_cast<UndoNode *>(n)->name());
        return names;
    }

    // Runs body on the menu a pending exec() opens, then closes it if the
    // body left it open.
    void onNextMenu(std::function<void(QMenu *)> body)
    {
        hands.answerMenu([body](QMenu &menu) { body(&menu); });
    }

    AppPrefs prefs;
    AppPrefs *saved = nullptr;
    ModalHands hands;
};

inline QStringList menuTexts(const QMenu *menu)
{
    QStringList texts;
    for (const QAction *action : menu->actions()) {
        if (!action->isSeparator())
            texts << action->text();
    }
    return texts;
}

inline QAction *menuAction(const QMenu *menu, const QString &text)
{
    for (QAction *action : menu->actions()) {
        if (action->text() == text)
            return action;
    }
    return nullptr;
}
