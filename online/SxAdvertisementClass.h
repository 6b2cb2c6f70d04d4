#pragma once

#include "ui/kit/SxComponentCallbacks.h"

#include <juce_events/juce_events.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class SxAdvertisementCallback;
class SxCallOutBox;
class SxComponent;
class SxKorvNotification;
class SxSetupKorvNotifications;
struct SxPublisherServer;

// The holder of the publisher notices: a zero-sized child of the frame.
// A check (startNotices) shows a reminder from the local reminder folder, or
// else fetches the notice from the publisher's server on the notice thread;
// the hand-back shows its picture in a call-out at the frame's
// "productsButton". Clicking the picture opens its page; clicking it or
// dismissing the call-out marks the notice seen, and a seen notice is never
// shown again.
//
// Files: <application data>/Application Support/<product name>/
// "RemindNotifications" (reminder pairs, read and deleted) and
// "Notifications/notification.plist" (the seen flags).
class SxAdvertisementClass : public juce::Component,
                             public juce::Button::Listener,
                             public juce::AsyncUpdater,
                             public SxControlChangedCallback
{
public:
    SxAdvertisementClass();
    ~SxAdvertisementClass() override;

    // Not owned; the frame sets it right after construction.
    void setCallback(SxAdvertisementCallback* frameCallback) noexcept { callback = frameCallback; }

    virtual juce::Array<juce::File> listReminderFiles();
    virtual void loadReminders();
    virtual void showNotice(SxKorvNotification& notice);
    // One check. Nothing happens while a download runs, a hand-back is due
    // or a notice is shown.
    virtual void startNotices();
    virtual void removeNoticeContent();
    virtual bool isNoticeSeen(const SxKorvNotification& notice);
    virtual void markNoticeSeen();
    // The base address + "/notify/WinOS.korvNotification"; empty while the
    // online services are off.
    virtual juce::String getNoticeURL();

    void handleAsyncUpdate() override;
    // Closes the shown notice, marking it seen.
    void buttonClicked(juce::Button* button) override;
    // The call-out reports its dismissal here.
    void controlChanged(juce::Component* component) override;

    // The picture's size fitted into 512 x 512 in integers, keeping its
    // aspect; a picture without width or height keeps its own size.
    static juce::Rectangle<int> fitNoticePicture(int width, int height);
    static constexpr int fittedSide = 512;

    // <application data>/Application Support/<product name>; File() while
    // the product name is not a plain folder name.
    static juce::File getStorageFolder();
    static juce::File getReminderFolder();
    static juce::File getSeenFile();

    bool isBusy() const;
    SxCallOutBox* getCallOutBox() const noexcept { return callOut.get(); }
    SxComponent* getContent() const noexcept { return content.get(); }
    SxKorvNotification* getCurrentNotice() const noexcept { return currentNotice.get(); }
    int getNumReminders() const noexcept { return reminders.size(); }

private:
    // Takes the reminder's files out of the folder: reads its picture file,
    // then deletes both. Nothing is touched for an unacceptable id.
    void takeReminderFiles(SxKorvNotification& notice);
    void deleteReminderFiles(const SxKorvNotification& notice);
    void startNoticeThread(bool fetchDocument);
    SxPublisherServer getPublisherServer() const;

    SxAdvertisementCallback* callback = nullptr;
    std::unique_ptr<SxComponent> content;
    std::unique_ptr<SxCallOutBox> callOut;
    std::unique_ptr<SxSetupKorvNotifications> noticeThread;
    std::unique_ptr<SxKorvNotification> currentNotice;
    juce::OwnedArray<SxKorvNotification> reminders;

    JUCE_DECLARE_NON_COPYABLE(SxAdvertisementClass)
};
