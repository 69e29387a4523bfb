#include <gtest/gtest.h>

#include "quillback/model/Manifest.h"
#include "quillback/model/ModelPin.h"

namespace voxtrel::quillback {
namespace {

TEST(ModelPinTest, TheKnownModelIsPinnedToOneRevisionAndOneContent) {
  ASSERT_EQ(pinnedModels().size(), 1U);
  const ModelPin& pin = pinnedModels().front();
  EXPECT_EQ(pin.model, "large-v3");
  EXPECT_EQ(pin.fileName, "ggml-large-v3.bin");
  EXPECT_EQ(pin.sizeBytes, 3095033483U);
  EXPECT_EQ(pin.sha256, "64d182b440b98d5203c4f9bd541544d84c605196c4f7b845dfa11fb23594d1e2");
  EXPECT_EQ(pin.baseUrl + pin.path,
            "https://huggingface.co/ggerganov/whisper.cpp/resolve/"
            "5359861c739e955e79d9a303bcbc70fb988958b1/ggml-large-v3.bin");
  EXPECT_TRUE(isSha256(pin.sha256));
  EXPECT_TRUE(isBaseUrl(pin.baseUrl));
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
