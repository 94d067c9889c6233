// The system download form: registered by name, with its texts and gauge.
#include "dialogs/gudSystem.h"
#include "support/guiSupport.h"

#include <gtest/gtest.h>
#include <memory>
#include <wx/gauge.h>
#include <wx/stattext.h>

TEST(SystemForm, IsCreatedByNameAndShowsItsTexts)
{
    qvtest::CreateApp();
    // wxWidgets finds the class by its registered name and returns null for an unknown one, in
    // which case the cast gives null too and the check fails.
    std::unique_ptr<wxObject> bare(wxCreateDynamicObject("CgudSystem"));
    EXPECT_NE(dynamic_cast<CgudSystem*>(bare.get()), nullptr);

    // Held by a plain pointer because a wxWidgets top-level window is destroyed through the
    // toolkit, here by DestroyWindow at the end.
    auto* form = new CgudSystem(nullptr, wxID_ANY, "System");
    auto text = [form](int id) { return static_cast<wxStaticText*>(form->FindWindow(id))->GetLabel(); };
    EXPECT_EQ(text(ID_SYSTEM_STATUS1), "Static text");
    EXPECT_EQ(text(ID_SYSTEM_STATUS2), "Static text");
    EXPECT_EQ(text(ID_SYSTEM_PROMPT), "Click Download to continue");
    auto* gauge = static_cast<wxGauge*>(form->FindWindow(ID_SYSTEM_GAUGE));
    EXPECT_EQ(gauge->GetRange(), 100);
    // The gauge starts at 1, not at 0.
    EXPECT_EQ(gauge->GetValue(), 1);
    EXPECT_EQ(form->FindWindow(wxID_OK)->GetLabel(), "&Download");
    form->Show();
    EXPECT_FALSE(qvtest::SaveScreenshot(form, "system-form").empty());
    EXPECT_TRUE(qvtest::DestroyWindow(form));
}
