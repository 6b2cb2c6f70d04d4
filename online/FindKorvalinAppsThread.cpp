/*
 * Calls findApps on the controller from a worker thread; destruction waits without a time limit
 * for that call to return.
 */
#include "online/FindKorvalinAppsThread.h"

#include "online/SxProShareSendToAppController.h"

FindKorvalinAppsThread::FindKorvalinAppsThread(SxProShareSendToAppController& sendController)
    : juce::Thread({}), controller(sendController)
{
}

FindKorvalinAppsThread::~FindKorvalinAppsThread() { stopThread(-1); }

void FindKorvalinAppsThread::run() { controller.findApps(); }
