#pragma once
#include "document/appOptions.h"
#include "common/gumResCore.h"
#include "core/data/dataTestSupport.h"
#include "docview/gumDoc.h"
#include "support/dialogDriver.h"
#include "support/guiSupport.h"
#include "support/testBoxes.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <wx/dialog.h>

namespace qvtest {

// A document of the application with channels of its own, outside any
// frame; its dialogs are driven by DialogDriver.
class DocCommandTest : public testing::Test
{
protected:
    DocCommandTest()
    {
        CreateApp();
        m_res.LoadStrings();
        NewDocument();
    }

    ~DocCommandTest() override
    {
        m_gumDoc.reset();
        HandlePending();
    }

    // A new document in place of the one there was.
    void NewDocument()
    {
        if (m_gumDoc) {
            m_gumDoc.reset();
            HandlePending();
        }
        m_gumDoc = std::make_unique<CgumDoc>();
        Doc().m_data.m_fields.Reserve(DOC_MAX_FIELDS);
        Doc().m_calcs.Reserve(DOC_MAX_CALCS);
    }

    CdocDoc& Doc() { return m_gumDoc->m_doc; }
    CdocFieldV& Fields() { return Doc().m_data.m_fields; }

    // Channels by letter: T elapsed time, R reading number, S a working
    // sensor, M a manual channel; each holds its position plus i at sample i.
    void Make(const std::string& letters, int records = 5)
    {
        for (char c : letters) {
            CdocField& field = *Fields().GetAt(Fields().Add(1));
            switch (c) {
            case 'T': field.InitElapsedTime(); break;
            case 'R': field.InitReading(100.0f, 100.0f, 100.0f); break;
            case 'S': field.InitSensor(0, MakeSensor(10, 1)); break;
            default:
                field.InitManual();
                field.m_name = wxString::Format("Manual%d", Fields().GetCount());
                field.m_unit = "cm";
                break;
            }
            for (int i = 0; i < records; ++i)
                field.SetSample(i, float(Fields().GetCount() + i));
        }
        Doc().m_data.SetRecords(records);
        Doc().m_data.m_logNext = records;
    }

    CdocField* At(int i) { return Fields().GetAt(i); }
    static CdocFieldKey KeyOf(const CdocField* field) { return CdocFieldKey(field->m_key, -1, nullptr); }

    static void Press(wxDialog& dialog, int id)
    {
        wxCommandEvent click(wxEVT_BUTTON, id);
        click.SetEventObject(dialog.FindWindow(id));
        dialog.GetEventHandler()->ProcessEvent(click);
    }

    CgumResCore m_res;
    CappOptions m_options; // user level 4: every feature allowed
    CtestBoxes m_boxes;
    std::unique_ptr<CgumDoc> m_gumDoc;
};

// The same with what the cases of a table need open to them: they are
// written outside the test.
class DocCommandTableTest : public DocCommandTest
{
public:
    using DocCommandTest::At;
    using DocCommandTest::Doc;
    using DocCommandTest::Fields;
    using DocCommandTest::KeyOf;
    using DocCommandTest::Make;
    using DocCommandTest::m_boxes;
    using DocCommandTest::m_gumDoc;
};

} // namespace qvtest
