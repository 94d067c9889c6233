/*
 * Prepares a document over a simulated logger with four inputs. The constructor sets the owner and
 * the logger's data, OpenNew fills the inputs before OnNew runs, and the lookups return null when
 * no channel matches.
 */
#include "support/testRunDoc.h"

#include "devices/identity/xhwBoxTypes.h"

namespace qvtest {

CtestRunDoc::CtestRunDoc()
{
    m_res.LoadStrings();
    m_doc.m_owner = &m_owner;
    CxutBoxInfo& info = m_doc.m_boxInfo.m_info;
    info.m_hardware = BOX_TYPE_SIMULATED;
    info.m_firmware = 1.0f;
    info.m_maxSensors = 4;
}

void CtestRunDoc::OpenNew(const std::vector<CxhwSensor>& sensors)
{
    // An input past the logger's would be a fault of the test, not a case.
    EXPECT_LE(int(sensors.size()), m_doc.m_boxInfo.m_info.m_maxSensors);
    // The expectation above does not stop the function, so the limit is tested again: of five
    // sensors the fifth is dropped.
    for (size_t i = 0; i < sensors.size() && int(i) < m_doc.m_boxInfo.m_info.m_maxSensors; ++i)
        m_doc.m_boxInfo.m_sensors[i] = sensors[i];
    m_doc.OnNew();
}

CdocField* CtestRunDoc::Channel(int content, int n)
{
    CdocFieldKey key;
    // Only sensor channels are chosen by n; for other content it is ignored.
    if (content == CONTENT_SENSOR)
        return m_doc.m_data.m_fields.GetSensor(key, n) ? key.m_field : nullptr;
    return m_doc.m_data.m_fields.FindContent(key, 0, content) ? key.m_field : nullptr;
}

CdocField* CtestRunDoc::Sensor(int input)
{
    CdocFieldKey key;
    return m_doc.m_data.m_fields.FindSensor(key, input) ? key.m_field : nullptr;
}

CdocField* CtestRunDoc::Timing(int result)
{
    CdocFieldKey key;
    return m_doc.m_data.m_fields.FindTiming(key, result) ? key.m_field : nullptr;
}

} // namespace qvtest
