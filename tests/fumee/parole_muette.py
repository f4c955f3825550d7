"""A speech server for Orca that accepts every call and plays nothing.

Copied by scripts/lecteur-orca into the test's output folder and named in Orca's settings there
(`speechServerFactory`), so that Orca runs with its speech on, as a user's Orca does, and logs
everything it says (its messages too: flat review, where-am-I), with no audio device and no
speech service. Said-all text is logged as Orca logs it without a server, and each utterance
reported spoken at once.
"""

from orca import debug, speechserver


class SpeechServer(speechserver.SpeechServer):
    _serveur = None

    @staticmethod
    def getFactoryName():
        return "Silence"

    @staticmethod
    def getSpeechServers():
        return [SpeechServer._le_serveur()]

    @staticmethod
    def getSpeechServer(info=None):
        return SpeechServer._le_serveur()

    @staticmethod
    def shutdownActiveServers():
        SpeechServer._serveur = None

    @staticmethod
    def _le_serveur():
        if SpeechServer._serveur is None:
            SpeechServer._serveur = SpeechServer()
        return SpeechServer._serveur

    def getInfo(self):
        return ["Silence", "silence"]

    def getVoiceFamilies(self):
        return [speechserver.VoiceFamily({speechserver.VoiceFamily.NAME: "silence",
                                          speechserver.VoiceFamily.LANG: "en",
                                          speechserver.VoiceFamily.DIALECT: "",
                                          speechserver.VoiceFamily.VARIANT: None})]

    def sayAll(self, utteranceIterator, progressCallback):
        context = None
        for context, _acss in utteranceIterator:
            debug.println(debug.LEVEL_INFO, "SPEECH OUTPUT: '%s'" % context.utterance, True)
            progressCallback(context, speechserver.SayAllContext.PROGRESS)
        if context is not None:
            progressCallback(context, speechserver.SayAllContext.COMPLETED)
