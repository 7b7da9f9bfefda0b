/*
 * Keeps one process-wide slot for each role and hands out whichever service that slot holds. The
 * accessors ask the slot on every call, so model code that goes through them, as LogMessage does,
 * follows a service installed later. Each setter passes back what install returns, so a caller can
 * put the earlier service back.
 */
#include "model/model_host.h"

#include "platform/do_events.h"
#include "platform/service_slot.h"

namespace model {

void UserMessages::doEvents() {
    platform::DoEvents();
}

namespace {
platform::ServiceSlot<UserMessages> userMessagesSlot;
platform::ServiceSlot<LayerListMarks> layerListMarksSlot;
platform::ServiceSlot<ImagePictures> imagePicturesSlot;
platform::ServiceSlot<MapStateHooks> mapStateHooksSlot;
platform::ServiceSlot<WindowHooks> windowHooksSlot;
} // namespace

UserMessages& userMessages() {
    return userMessagesSlot.get();
}
UserMessages* setUserMessages(UserMessages* service) {
    return userMessagesSlot.install(service);
}
LayerListMarks& layerListMarks() {
    return layerListMarksSlot.get();
}
LayerListMarks* setLayerListMarks(LayerListMarks* service) {
    return layerListMarksSlot.install(service);
}
ImagePictures& imagePictures() {
    return imagePicturesSlot.get();
}
ImagePictures* setImagePictures(ImagePictures* service) {
    return imagePicturesSlot.install(service);
}
MapStateHooks& mapStateHooks() {
    return mapStateHooksSlot.get();
}
MapStateHooks* setMapStateHooks(MapStateHooks* service) {
    return mapStateHooksSlot.install(service);
}
WindowHooks& windowHooks() {
    return windowHooksSlot.get();
}
WindowHooks* setWindowHooks(WindowHooks* service) {
    return windowHooksSlot.install(service);
}

// A new role needs its line here too, or a service installed by one test stays in place for the
// next.
void ClearModelHost() {
    setUserMessages(nullptr);
    setLayerListMarks(nullptr);
    setImagePictures(nullptr);
    setMapStateHooks(nullptr);
    setWindowHooks(nullptr);
}

} // namespace model
