#include <gtest/gtest.h>

#include <set>
#include <string>

#include "quillback/model/Manifest.h"
#include "quillback/model/ModelPin.h"

namespace voxtrel::quillback {
namespace {

TEST(ModelPinTest, AWhisperModelIsPinnedToOneRevisionAndOneContent) {
  const ModelPin* const pin = pinNamed(pinnedModels(), "large-v3");
  ASSERT_NE(pin, nullptr);
  EXPECT_EQ(pin->family, ModelFamily::whisper);
  EXPECT_EQ(pin->weights.name, "ggml-large-v3.bin");
  EXPECT_EQ(pin->weights.sizeBytes, 3095033483U);
  EXPECT_EQ(pin->weights.sha256,
            "64d182b440b98d5203c4f9bd541544d84c605196c4f7b845dfa11fb23594d1e2");
  EXPECT_EQ(std::string(kModelServer) + pin->weights.path,
            "https://huggingface.co/ggerganov/whisper.cpp/resolve/"
            "5359861c739e955e79d9a303bcbc70fb988958b1/ggml-large-v3.bin");
  EXPECT_EQ(pin->licence, "");
}

TEST(ModelPinTest, AParakeetModelNamesItsLicence) {
  const ModelPin* const pin = pinNamed(pinnedModels(), "parakeet-v3-q8_0");
  ASSERT_NE(pin, nullptr);
  EXPECT_EQ(pin->family, ModelFamily::parakeet);
  EXPECT_EQ(pin->weights.name, "ggml-parakeet-tdt-0.6b-v3-q8_0.bin");
  EXPECT_EQ(pin->weights.path,
            "/ggml-org/parakeet-GGUF/resolve/35156454d1a39de06863303dd209fd2bed6ee079/"
            "ggml-parakeet-tdt-0.6b-v3-q8_0.bin");
  EXPECT_EQ(describe(pin->languages), "25 European languages");
  EXPECT_EQ(pin->licence, "CC-BY-4.0, by NVIDIA");
}

TEST(ModelPinTest, TheVoiceDetectionIsPinnedToo) {
  EXPECT_EQ(voiceDetectionPin().path,
            "/ggml-org/whisper-vad/resolve/9ffd54a1e1ee413ddf265af9913beaf518d1639b/"
            "ggml-silero-v6.2.0.bin");
  EXPECT_EQ(voiceDetectionPin().sizeBytes, 885098U);
  EXPECT_TRUE(isSha256(voiceDetectionPin().sha256));
}

TEST(ModelPinTest, EveryRowIsWhole) {
  EXPECT_EQ(pinnedModels().size(), 15U);
  EXPECT_TRUE(isBaseUrl(kModelServer));
  std::set<std::string> names;
  std::set<std::string> hashes;
  for (const ModelPin& pin : pinnedModels()) {
    SCOPED_TRACE(pin.model);
    EXPECT_TRUE(isModelName(pin.model));
    EXPECT_TRUE(isPlainFileName(pin.weights.name));
    EXPECT_TRUE(isSha256(pin.weights.sha256));
    EXPECT_TRUE(pin.weights.path.ends_with("/" + pin.weights.name));
    EXPECT_GT(pin.memoryBytes, pin.weights.sizeBytes);
    EXPECT_GT(pin.seconds, 0);
    EXPECT_EQ(pin.languages == Languages::english, pin.model.ends_with(".en"));
    names.insert(pin.model);
    hashes.insert(pin.weights.sha256);
  }
  EXPECT_EQ(names.size(), pinnedModels().size());
  EXPECT_EQ(hashes.size(), pinnedModels().size());
}

TEST(ModelPinTest, AModelIsFoundByItsWholeNameOnly) {
  EXPECT_EQ(pinNamed(pinnedModels(), "large"), nullptr);
  EXPECT_EQ(pinNamed(pinnedModels(), ""), nullptr);
  EXPECT_EQ(pinNamed(pinnedModels(), "Base"), nullptr);
  EXPECT_TRUE(namesOf(pinnedModels()).starts_with("tiny tiny.en base "));
}

TEST(ModelPinTest, ABaseUrlHasASchemeAndAHostAndNoBlanks) {
  EXPECT_TRUE(isBaseUrl("http://127.0.0.1:8000"));
  EXPECT_TRUE(isBaseUrl("https://mirror.example/models/"));
  for (const char* wrong : {"", "mirror.example", "ftp://mirror.example", "https://", "https:///x",
                            "file:///etc/passwd", "http://a b", "http://a\n", "HTTP//x"}) {
    EXPECT_FALSE(isBaseUrl(wrong)) << wrong;
  }
}

TEST(ModelPinTest, AHostIsShownWithoutUserAndPassword) {
  EXPECT_EQ(hostOf("https://huggingface.co/a/b"), "huggingface.co");
  EXPECT_EQ(hostOf("http://ann:secret@mirror.example:81/x@y"), "mirror.example:81");
  EXPECT_EQ(hostOf("http://mirror.example?x"), "mirror.example");
}

}  // namespace
}  // namespace voxtrel::quillback
