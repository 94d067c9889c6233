// The channel commands: the channel they act on, when they ask first, and
// what they change.
#include "common/gumIds.h"
#include "common/gumStringIds.h"
#include "dialogs/gucListChannel.h"
#include "dialogs/gudChannel.h"
#include "dialogs/gudCustomScale.h"
#include "dialogs/gudFieldDetails.h"
#include "dialogs/gudSmooth.h"
#include "dialogs/gudUnitConversions.h"
#include "gui/docview/docCommandFixture.h"
#include "devices/identity/xhwBoxTypes.h"
#include "devices/manager/xhwBoxes.h"
#include "support/appTest.h"
#include "views/gucChannel.h"

#include <cstdlib>
#include <functional>
#include <wx/slider.h>
#include <wx/textctrl.h>

namespace {

using qvtest::DialogDriver;

// Each test builds a small set of channels, arms a driver whose callback runs inside the modal
// dialog, calls the document's command directly, and then checks samples, names and the channel
// count. The driver must exist before the command, because the command blocks until its dialog is
// closed. The pop-up key selects the path: a cleared key stands for the menu, a filled one for a
// pop-up on that channel. The last test needs the running application with a simulated logger
// instead.
class DocChannels : public qvtest::DocCommandTest
{
};

TEST_F(DocChannels, InvertAndDuplicateActAtOnceFromAPopupAndAskFromTheMenu)
{
    struct Case
    {
        const char* name;
        void (CgumDoc::*command)();
        bool popup;
    };
    const Case cases[] = {
        {"invert from the menu", &CgumDoc::InvertChannel, false},
        {"invert from a pop-up", &CgumDoc::InvertChannel, true},
        {"duplicate from the menu", &CgumDoc::DuplicateChannel, false},
        {"duplicate from a pop-up", &CgumDoc::DuplicateChannel, true},
    };
    Make("TMM");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The default channel is the first that is no time or sensor
        // channel; the pop-up names the second manual channel.
        CdocField* target = c.popup ? At(2) : At(1);
        // An empty key makes the command take the menu path, so both paths run through the same
        // call below.
        m_gumDoc->m_popupChannel = c.popup ? KeyOf(At(2)) : CdocFieldKey();
        const float before = target->m_samples[3];
        const int count = Fields().GetCount();
        // Stays null when no dialog opens, which is what the pop-up cases expect further down.
        CdocField* preselected = nullptr;
        DialogDriver<CgudChannel> driver([&](CgudChannel& dialog) {
            preselected = dialog.m_list->GetSelectedChannel();
            Press(dialog, wxID_OK);
        });
        (m_gumDoc.get()->*c.command)();
        // Cleared before the next case, or its key would outlive the command it was set for.
        m_gumDoc->m_popupChannel.Clear();
        qvtest::HandlePending();
        EXPECT_EQ(driver.m_done, !c.popup);
        EXPECT_EQ(preselected, c.popup ? nullptr : target);
        if (c.command == &CgumDoc::InvertChannel) {
            EXPECT_EQ(target->m_samples[3], -before);
            // Puts the sample back so that the later cases start from the same data.
            target->m_samples[3] = before;
        } else {
            // Fatal on a mismatch, since the copy is read at index count, which exists only if a
            // channel was appended.
            ASSERT_EQ(Fields().GetCount(), count + 1);
            EXPECT_EQ(At(count)->m_samples[3], before);
            // Removes the copy so that the next case again starts with three channels.
            Doc().m_data.DeleteField(KeyOf(At(count)));
        }
    }
}

TEST_F(DocChannels, DuplicateAtTheLimitShowsTheMessageAndChangesNothing)
{
    Make("TMMMMMMMMMMMMMMMMMMM");
    ASSERT_EQ(Fields().GetCount(), DOC_MAX_FIELDS);
    // Going by the pop-up avoids the chooser, so the message is the only box to come.
    m_gumDoc->m_popupChannel = KeyOf(At(1));
    m_gumDoc->DuplicateChannel();
    ASSERT_EQ(m_boxes.m_calls.size(), 1u);
    EXPECT_EQ(m_boxes.m_calls[0].text, gumGetString(STR_CANNOT_DUPLICATE_CHANNEL));
    EXPECT_EQ(Fields().GetCount(), DOC_MAX_FIELDS);
}

TEST_F(DocChannels, CancelledSmoothingRestoresEveryWindow)
{
    Make("TMM", 9);
    At(1)->SetSample(4, 40.0f); // a spike that smoothing flattens
    const float spike = At(1)->m_samples[4];
    // Starts equal to the spike, so the less-than check fails unless the callback has read a
    // smaller value.
    float whileOpen = spike;
    DialogDriver<CgudSmooth> driver([&](CgudSmooth& dialog) {
        EXPECT_EQ(dialog.m_channelCtrl->GetSelectedChannel(), At(1));
        auto* slider = static_cast<wxSlider*>(dialog.FindWindow(ID_SMOOTH_SLIDER));
        slider->SetValue(3);
        // Setting a wxSlider's value from code sends no event, so the move is sent by hand, with
        // the position in its int.
        wxCommandEvent moved(wxEVT_SLIDER, ID_SMOOTH_SLIDER);
        moved.SetInt(3);
        dialog.GetEventHandler()->ProcessEvent(moved);
        // Read before the dialog closes: the smoothing already acts on the document's own samples
        // while the user is choosing.
        whileOpen = At(1)->m_samples[4];
        EXPECT_EQ(At(1)->m_smoothEpsilon, 3);
        dialog.EndModal(wxID_CANCEL);
    });
    m_gumDoc->SmoothChannel();
    ASSERT_TRUE(driver.m_done);
    EXPECT_LT(whileOpen, spike);
    EXPECT_EQ(At(1)->m_smoothEpsilon, 0);
    // Compared exactly: Cancel has to bring back the stored value itself, not one close to it.
    EXPECT_EQ(At(1)->m_samples[4], spike);
}

TEST_F(DocChannels, UnitConversionNoneAppliesGainAndOffsetAndKeepsTheUnits)
{
    Make("TM");
    m_gumDoc->m_popupChannel = KeyOf(At(1));
    const float before = At(1)->m_samples[2];
    DialogDriver<CgudUnitConversions> driver([&](CgudUnitConversions& dialog) {
        // A channel named by the pop-up is fixed in the dialog; the custom scale test below, with
        // no pop-up, finds the same control enabled.
        EXPECT_FALSE(dialog.m_channelCtrl->IsEnabled());
        static_cast<wxTextCtrl*>(dialog.FindWindow(ID_UNIT_CONVERSIONS_GAIN))->SetValue("2");
        static_cast<wxTextCtrl*>(dialog.FindWindow(ID_UNIT_CONVERSIONS_OFFSET))->SetValue("1.5");
        Press(dialog, wxID_OK);
    });
    m_gumDoc->ConvertChannelUnits();
    ASSERT_TRUE(driver.m_done);
    // No conversion is picked, so the typed numbers apply as they are: a sample of 10 would become
    // 10 * 2 + 1.5 = 21.5.
    EXPECT_EQ(At(1)->m_samples[2], before * 2.0f + 1.5f);
    EXPECT_EQ(At(1)->m_unit, "cm");
    EXPECT_EQ(At(1)->m_name, "Manual2");
    EXPECT_TRUE(m_boxes.m_calls.empty());
}

TEST_F(DocChannels, CustomScaleTakesTwoPointsANameAndUnits)
{
    Make("TM");
    const float before = At(1)->m_samples[2];
    DialogDriver<CgudCustomScale> driver([&](CgudCustomScale& dialog) {
        EXPECT_TRUE(dialog.m_channelCtrl->IsEnabled());
        // The two points define a line: 0 becomes 32 and 100 becomes 212, so the gain is (212 -
        // 32) / (100 - 0) = 1.8 and the offset 32. A sample of 10 would become 50.
        const struct
        {
            int id;
            const char* text;
        } typed[] = {{ID_CUSTOM_SCALE_PRESENT_1, "0"},   {ID_CUSTOM_SCALE_NEW_1, "32"},
                     {ID_CUSTOM_SCALE_PRESENT_2, "100"}, {ID_CUSTOM_SCALE_NEW_2, "212"},
                     {ID_CUSTOM_SCALE_NAME, "Heat"},     {ID_CUSTOM_SCALE_UNITS, "F"}};
        for (const auto& t : typed)
            static_cast<wxTextCtrl*>(dialog.FindWindow(t.id))->SetValue(t.text);
        Press(dialog, wxID_OK);
    });
    m_gumDoc->CustomScaleChannel();
    ASSERT_TRUE(driver.m_done);
    // Compared with a tolerance because 1.8 has no exact binary form.
    EXPECT_FLOAT_EQ(At(1)->m_samples[2], before * 1.8f + 32.0f);
    EXPECT_EQ(At(1)->m_name, "Heat");
    EXPECT_EQ(At(1)->m_unit, "F");
}

TEST_F(DocChannels, ANewChannelStaysOnlyWhenItsDetailsAreConfirmed)
{
    Make("TM");
    // Cancel goes first and must leave the count as it was; OK then adds the one channel that
    // stays.
    for (int answer : {wxID_CANCEL, wxID_OK}) {
        SCOPED_TRACE(answer);
        const int count = Fields().GetCount();
        DialogDriver<CgudFieldDetails> driver([&](CgudFieldDetails& dialog) {
            EXPECT_FALSE(dialog.m_channelCtrl->IsEnabled());
            static_cast<wxTextCtrl*>(dialog.FindWindow(ID_FIELD_DETAILS_NAME))->SetValue("Added");
            if (answer == wxID_OK)
                Press(dialog, wxID_OK);
            else
                dialog.EndModal(wxID_CANCEL);
        });
        CdocFieldKey key;
        EXPECT_EQ(Doc().m_data.NewManualField(&key), answer == wxID_OK);
        ASSERT_TRUE(driver.m_done);
        // Fatal, because the name check below reads index count, which is valid only once the
        // channel has been added.
        ASSERT_EQ(Fields().GetCount(), answer == wxID_OK ? count + 1 : count);
        if (answer == wxID_OK) {
            EXPECT_EQ(At(count)->m_name, "Added");
        }
    }
}

// With the simulated logger: the sensor channels of a ready document.
class LiveChannels : public qvtest::CappTest
{
protected:
    void SetUp() override
    {
        ::setenv("QUORVANTI_SIMULATE", "1", 1);
        // The variable is set before the application starts, so that it is there during start-up.
        CappTest::SetUp();
        // The logger is found while events are being handled, so this waits until the document
        // reports the simulated hardware and has a first sensor channel. A timeout here keeps the
        // test body from running.
        ASSERT_TRUE(qvtest::PumpUntil([this] {
            CgumDoc* doc = m_app->GetCurrentDocument();
            CdocFieldKey sensor;
            return doc && doc->m_doc.m_boxInfo.m_info.m_hardware == BOX_TYPE_SIMULATED &&
                   doc->m_doc.m_data.m_fields.GetSensor(sensor, 0);
        }));
    }

    void TearDown() override
    {
        // The application goes down first, while the variable is still set; removing it afterwards
        // keeps it from later tests in the same process.
        CappTest::TearDown();
        ::unsetenv("QUORVANTI_SIMULATE");
    }
};

TEST_F(LiveChannels, DeleteAlwaysAsksAndSwitchesAWorkingSensorsInputOff)
{
    CgumDoc* doc = m_app->GetCurrentDocument();
    CdocFieldV& fields = doc->m_doc.m_data.m_fields;
    CdocFieldKey sensor;
    ASSERT_TRUE(fields.GetSensor(sensor, 0));
    CdocField* field = fields.Find(sensor);
    ASSERT_NE(field, nullptr);
    // Socket and key are copied as numbers because the OK pass deletes the channel, after which
    // its pointer must not be used.
    const int socket = field->m_socket;
    const int key = field->m_key;
    // The input has to be on beforehand, or the final wait for it to be off would prove nothing.
    ASSERT_TRUE(doc->m_doc.m_boxInfo.m_sensors[socket].m_enable);

    // Cancelled from a pop-up: asked all the same, nothing deleted.
    for (int answer : {wxID_CANCEL, wxID_OK}) {
        SCOPED_TRACE(answer);
        // Set again in each pass, as it is cleared after the command. Unlike Invert and Duplicate,
        // Delete opens its dialog even with this key filled.
        doc->m_popupChannel = CdocFieldKey(key, -1, nullptr);
        CdocField* preselected = nullptr;
        DialogDriver<CgudChannel> driver([&](CgudChannel& dialog) {
            EXPECT_EQ(dialog.GetTitle(), "Delete Channel");
            preselected = dialog.m_list->GetSelectedChannel();
            if (answer == wxID_OK)
                Press(dialog, wxID_OK);
            else
                dialog.EndModal(wxID_CANCEL);
        });
        doc->DeleteChannel();
        doc->m_popupChannel.Clear();
        ASSERT_TRUE(driver.m_done);
        CdocFieldKey again(key, -1, nullptr);
        ASSERT_NE(preselected, nullptr);
        EXPECT_EQ(preselected->m_key, key);
        // Looked up afresh by key number: still found after Cancel, gone after OK.
        EXPECT_EQ(fields.Find(again) != nullptr, answer == wxID_CANCEL);
    }
    CxutBoxPublicInfo published;
    // Polled while events are handled, because the device manager may publish the switched-off
    // input only after the command has returned.
    ASSERT_TRUE(qvtest::PumpUntil([&] {
        xhwGetBoxes()->GetPublicInfo(published);
        return !published.m_sensors[socket].m_enable;
    }));
}

} // namespace
