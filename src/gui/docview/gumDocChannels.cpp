/*
 * Carries out the channel commands of the document, such as smoothing, unit conversion,
 * duplicating, deleting and calibrating. A typical command passes its feature id to
 * GetCommandChannel, which checks that it is allowed and asks GetTargetChannel for the channel to
 * act on; the user then confirms or changes that channel, and the work goes to m_doc.m_data or to
 * a dialog function. The fromPopup flag runs through this path: a channel taken from an open
 * channel menu is normally fixed, while a default one may be swapped by the user. Cancelling a
 * chooser ends the command before the data is changed.
 */
#include "docview/gumDoc.h"

#include "document/appOptions.h"
#include "app/gumApp.h"
#include "app/gumFrame.h"
#include "app/gumWindowHelpers.h"
#include "common/gumResCore.h"
#include "common/gumStringIds.h"
#include "dialogs/gudCalc.h"
#include "dialogs/gudCustomScale.h"
#include "dialogs/gudFieldDetails.h"
#include "dialogs/gudFitPickers.h"
#include "dialogs/gudFunction.h"
#include "dialogs/gudSensorPH.h"
#include "dialogs/gudSmooth.h"
#include "dialogs/gudTare.h"
#include "dialogs/gudUnitConversions.h"
#include "dialogs/gucConversion.h"
#include "devices/manager/xhwBoxes.h"
#include "devices/sensors/xhwSenCalib.h"
#include "transport/zxMessageBox.h"
#include "views/gucChannel.h"

#include <wx/sizer.h>

namespace {

// CONTENT_READING is grouped with elapsed time, so one allowTime flag admits or shuts out both.
bool IsTimeContent(int content)
{
    return content == CONTENT_READING || content == CONTENT_ELAPSED_TIME;
}

// The time test comes first, so anySensor does not let a time channel in. With allowTime false and
// anySensor true, as DeleteChannel asks, a switched-off sensor channel passes but elapsed time
// does not. Content that is neither time nor sensor passes under either flag.
bool IsAcceptable(const CdocField& field, bool allowTime, bool anySensor)
{
    if (!allowTime && IsTimeContent(field.m_content))
        return false;
    return anySensor || field.m_content != CONTENT_SENSOR
        || (!field.m_fieldSensor.IsEmpty() && field.m_fieldEnable);
}

// The channel of an allowed command; false when the command is not allowed
// or there is no channel to act on. fromPopup: the channel came from a
// channel menu, which fixes it.
bool GetCommandChannel(CgumDoc& doc, int feature, bool allowTime, bool anySensor, CdocFieldKey& key,
                       bool& fromPopup)
{
    if (!appIsAllowed(feature))
        return false;
    fromPopup = doc.GetTargetChannel(key, allowTime, anySensor);
    // GetTargetChannel can answer true and still leave an empty key, when the pop-up channel does
    // not suit, so its result alone does not prove that there is a channel. The lookup does.
    return doc.m_doc.m_data.m_fields.Find(key) != nullptr;
}

// A channel from a channel menu is taken as it is; otherwise the user
// confirms or picks one, plain entries only.
bool ConfirmChannel(CgumDoc& doc, CdocFieldKey& key, bool fromPopup, const wxString& title,
                    const wxString& explanation, const wxString& helpPage, bool timeChannels)
{
    // A pop-up channel skips the chooser by the short circuit, leaving key as it was; otherwise
    // the chooser may change key, so callers must use it only after this returns true. Callers
    // pass timeChannels equal to the allowTime they searched with, so the list offers the same
    // kinds as the default came from.
    return fromPopup || doc.ChooseChannel(key, title, explanation, helpPage, false, timeChannels, false, false, false);
}

// A dialog's channel picker, fixed on a channel from a channel menu.
void FillChannelPicker(CgucChannel* channels, CdocDoc* doc, bool includeIndex, bool fromPopup)
{
    // Emptied and given its flags before AddChannels fills it. SetChannel must come after this
    // call, since the list is rebuilt here.
    channels->Clear();
    channels->m_includeIndex = includeIndex;
    channels->m_includeAllSensors = false;
    channels->AddChannels(doc);
    channels->Enable(!fromPopup);
}

// Shows a gain and offset dialog; its chosen channel, or none when cancelled
// or the gain and offset do not hold.
template <class Dialog>
CdocField* RunGainOffsetDialog(Dialog& dialog, double& gain, double& offset)
{
    // The texts the dialog shows are part of its width.
    dialog.TransferDataToWindow();
    gudFitPickers(dialog);
    gumBeforeShowModal();
    if (dialog.ShowModal() != wxID_OK)
        return nullptr;
    CdocField* chosen = dialog.m_channelCtrl->GetSelectedChannel();
    // The dialog window is closed by now but the object still lives in the caller, so its texts
    // can be read. Null on a failed check makes the caller return before ConvertField, so a bad
    // gain or offset changes no data.
    if (!chosen || !dialog.GetGainOffset(gain, offset))
        return nullptr;
    return chosen;
}

} // namespace

// Without a pop-up channel the first hit wins: a non-source channel, then the first sensor that
// IsAcceptable passes, then, if allowTime is set, elapsed time ahead of reading. The result tells
// only whether the channel came from a menu, not whether one was found; an empty key stands for
// none.
bool CgumDoc::GetTargetChannel(CdocFieldKey& key, bool allowTime, bool anySensor)
{
    const CdocFieldV& fields = m_doc.m_data.m_fields;
    // A pop-up's channel is used even when it does not suit: no other is tried.
    if (const CdocField* popup = fields.Find(m_popupChannel)) {
        if (IsAcceptable(*popup, allowTime, anySensor))
            key = m_popupChannel;
        else
            key = CdocFieldKey();
        return true;
    }
    CdocFieldKey found;
    if (fields.GetNonSource(found, 0)) {
        key = found;
        return false;
    }
    // The field count is just an upper bound: the loop ends at the first n for which GetSensor has
    // no sensor. An unsuitable sensor is skipped and the next one tried.
    for (int n = 0; n < fields.GetCount(); ++n) {
        CdocFieldKey sensor;
        if (!fields.GetSensor(sensor, n))
            break;
        const CdocField* field = fields.Find(sensor);
        if (!field)
            break;
        if (IsAcceptable(*field, allowTime, anySensor)) {
            key = sensor;
            return false;
        }
    }
    if (allowTime
        && (fields.FindContent(found, 0, CONTENT_ELAPSED_TIME)
            || fields.FindContent(found, 0, CONTENT_READING))) {
        key = found;
        return false;
    }
    key = CdocFieldKey();
    return false;
}

// Makes no feature test and no target search, unlike EditChannelDetails: the caller names the
// channel.
bool CgumDoc::ShowChannelDetails(CdocFieldKey& key, bool choose)
{
    return gudEditChannelDetails(&m_doc, key, choose, DETAILS_MODE_PLAIN);
}

// The data store passes 0 as the choose flag: a new channel is never switched.
bool CgumDoc::ShowNewChannelDetails(CdocFieldKey& key, int choose)
{
    return gudEditChannelDetails(&m_doc, key, choose != 0, DETAILS_MODE_NEW);
}

bool CgumDoc::ShowCalcChannelDetails(CdocFieldKey& key, int choose)
{
    return gudEditChannelDetails(&m_doc, key, choose != 0, DETAILS_MODE_CALC);
}

bool CgumDoc::ShowCalcResultDetails(CdocFieldKey& key, int choose)
{
    return gudEditChannelDetails(&m_doc, key, choose != 0, DETAILS_MODE_CALC_RESULT);
}

void CgumDoc::EditChannelDetails()
{
    CdocFieldKey key;
    bool fromPopup = false;
    if (GetCommandChannel(*this, FEATURE_CHANNEL_DETAILS, true, false, key, fromPopup))
        gudEditChannelDetails(&m_doc, key, !fromPopup, DETAILS_MODE_PLAIN);
}

void CgumDoc::SmoothChannel()
{
    CdocFieldKey key;
    bool fromPopup = false;
    if (!GetCommandChannel(*this, FEATURE_SMOOTH, false, false, key, fromPopup))
        return;
    CdocData& data = m_doc.m_data;
    if (appIsAllowed(FEATURE_SMOOTH_DIALOG)) {
        CdocField* field = data.m_fields.Find(key);
        // Saved before the dialog opens, so that Cancel can put the smoothing back. On OK nothing
        // more is applied here; SmoothField below serves only the path without the dialog.
        data.SaveSmoothing();
        CgudSmooth dialog(wxGetApp().m_frame, ID_SMOOTH_DIALOG, _("Smooth"));
        FillChannelPicker(dialog.m_channelCtrl, &m_doc, false, fromPopup);
        dialog.SetChannel(field);
        dialog.TransferDataToWindow();
        gudFitPickers(dialog);
        gumBeforeShowModal();
        if (dialog.ShowModal() != wxID_OK)
            data.RestoreSmoothing();
        return;
    }
    if (!ConfirmChannel(*this, key, fromPopup, _("Smooth Channel"),
                        _("The selected channel is smoothed, typically to reduce noise on the graph."),
                        "ChannelSmooth.htm", false))
        return;
    data.SmoothField(key);
}

void CgumDoc::ConvertChannelUnits()
{
    CdocFieldKey key;
    bool fromPopup = false;
    if (!GetCommandChannel(*this, FEATURE_UNIT_CONVERSIONS, true, false, key, fromPopup))
        return;
    CgudUnitConversions dialog(wxGetApp().m_frame, ID_UNIT_CONVERSIONS_DIALOG, _("Unit Conversions"));
    FillChannelPicker(dialog.m_channelCtrl, &m_doc, true, fromPopup);
    dialog.SetChannel(m_doc.m_data.m_fields.Find(key));
    // Needs the channel set first, as the conversions are filled for the selected channel. Null
    // starts the fields at gain 1 and offset 0.
    dialog.SelectConversion(nullptr);
    double gain = 1.0;
    double offset = 0.0;
    CdocField* chosen = RunGainOffsetDialog(dialog, gain, offset);
    if (!chosen)
        return;
    // No conversion keeps the units; the name always stays.
    const CxhwSenConvert* conversion = dialog.m_conversionCtrl->GetSelectedConversion();
    const wxString units = conversion ? conversion->m_toUnits : chosen->m_unit;
    // The key is built from the chosen channel, not taken from key, because the user may have
    // picked another one in the dialog.
    m_doc.m_data.ConvertField(CdocFieldKey(chosen->m_key, -1, chosen), chosen->m_name, units, gain, offset);
}

void CgumDoc::CustomScaleChannel()
{
    CdocFieldKey key;
    bool fromPopup = false;
    if (!GetCommandChannel(*this, FEATURE_CUSTOM_SCALE, true, false, key, fromPopup))
        return;
    CgudCustomScale dialog(wxGetApp().m_frame, ID_CUSTOM_SCALE_DIALOG, _("Custom Scale"));
    FillChannelPicker(dialog.m_channelCtrl, &m_doc, true, fromPopup);
    dialog.SetChannel(m_doc.m_data.m_fields.Find(key));
    double gain = 1.0;
    double offset = 0.0;
    CdocField* chosen = RunGainOffsetDialog(dialog, gain, offset);
    if (!chosen)
        return;
    // Unlike a unit conversion, the name as well as the units come from the dialog.
    m_doc.m_data.ConvertField(CdocFieldKey(chosen->m_key, -1, chosen), dialog.m_newName, dialog.m_newUnits, gain,
                              offset);
}

void CgumDoc::InvertChannel()
{
    CdocFieldKey key;
    bool fromPopup = false;
    if (!GetCommandChannel(*this, FEATURE_INVERT, true, false, key, fromPopup))
        return;
    if (!ConfirmChannel(*this, key, fromPopup, _("Invert Values"),
                        _("All values in the selected channel are inverted, so positive values become negative "
                          "values."),
                        "ChannelInvert.htm", true))
        return;
    m_doc.m_data.InvertField(key);
}

void CgumDoc::DuplicateChannel()
{
    CdocFieldKey key;
    bool fromPopup = false;
    if (!GetCommandChannel(*this, FEATURE_DUPLICATE_CHANNEL, true, false, key, fromPopup))
        return;
    if (!ConfirmChannel(*this, key, fromPopup, _("Duplicate Channel"),
                        _("The selected channel is duplicated (a copy is made)."), "ChannelDuplicate.htm", true))
        return;
    // A refused copy is reported, whereas cancelling the chooser above ends silently.
    if (!m_doc.m_data.DuplicateField(key, nullptr))
        zxMessageBox(gumGetString(STR_CANNOT_DUPLICATE_CHANNEL));
}

void CgumDoc::FunctionPlot()
{
    CdocFieldKey key;
    bool fromPopup = false;
    if (GetCommandChannel(*this, FEATURE_FUNCTION_PLOT, true, false, key, fromPopup))
        gudFunctionPlot(&m_doc, key);
}

// Only the feature is tested: the dialog opens even with an empty key, and a pop-up channel is not
// passed on as fixed.
void CgumDoc::CalculateChannel()
{
    if (!appIsAllowed(FEATURE_CALCULATE))
        return;
    CdocFieldKey key;
    GetTargetChannel(key, false, false);
    gudCalculate(&m_doc, key);
}

void CgumDoc::TareChannel()
{
    CdocFieldKey key;
    bool fromPopup = false;
    if (GetCommandChannel(*this, FEATURE_TARE, true, false, key, fromPopup))
        gudTareChannel(&m_doc, key, !fromPopup);
}

void CgumDoc::DeleteChannel()
{
    CdocFieldKey key;
    bool fromPopup = false;
    if (!GetCommandChannel(*this, FEATURE_DELETE_CHANNEL, false, true, key, fromPopup))
        return;
    // Asks even for a channel from a menu, unlike ConfirmChannel, because the data is lost for
    // good. There fromPopup only places the chooser at the mouse, and switched-off sensors are
    // listed so that they can be deleted too.
    if (!ChooseChannel(key, _("Delete Channel"),
                       _("The selected channel is deleted. Warning: The channel's data will be permanently lost."),
                       "ChannelDelete.htm", fromPopup, false, true, false, false))
        return;
    // Looked up again, as the chooser may have changed key.
    const CdocField* field = m_doc.m_data.m_fields.Find(key);
    if (!field)
        return;
    // Switched off at the logger too, or the channel comes back with the
    // next logger update.
    const int socket = field->m_socket;
    // The socket range is checked before it indexes m_sensors, and the field is read here, ahead
    // of DeleteField, while it still exists.
    if (m_doc.m_state == DOC_STATE_READY && field->m_content == CONTENT_SENSOR && field->m_fieldEnable &&
        !field->m_fieldSensor.IsEmpty() && socket >= 0 && socket < CxhwSensorV::kCount) {
        if (CxhwBoxes* boxes = xhwGetBoxes())
            boxes->SetSensorEnable(socket, !m_doc.m_boxInfo.m_sensors[socket].m_enable);
    }
    m_doc.m_data.DeleteField(key);
}

void CgumDoc::CalibrateChannel()
{
    if (!appIsAllowed(FEATURE_CUSTOM_SCALE) || !CanCalibrate())
        return;
    CdocFieldKey key;
    GetTargetChannel(key, true, false);
    gudCalibratePH(&m_doc, key);
}

// Uses the same search flags as CalibrateChannel, so the channel tested is the one then
// calibrated. Change both together.
bool CgumDoc::CanCalibrate()
{
    CdocFieldKey key;
    GetTargetChannel(key, true, false);
    return gudCanCalibratePH(&m_doc, key);
}
