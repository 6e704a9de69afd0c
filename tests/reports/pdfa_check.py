"""Prints what a protocol PDF says about itself, as JSON: the XMP metadata, the document
information, whether every font is embedded and how many images each page shows."""
import json
import sys

import pikepdf


def embedded(font):
    fonts = [font] + [d for d in font.get("/DescendantFonts", [])]
    for f in fonts:
        descriptor = f.get("/FontDescriptor")
        if descriptor is not None and any(
            k in descriptor for k in ("/FontFile", "/FontFile2", "/FontFile3")
        ):
            return True
    return False


def main(path):
    pdf = pikepdf.open(path)
    meta = pdf.open_metadata()
    keys = ["dc:title", "dc:creator", "dc:description", "xmp:CreatorTool", "xmp:CreateDate",
            "pdf:Producer", "pdfaid:part", "pdfaid:conformance"]
    out = {"xmp": {k: meta.get(k) for k in keys}}
    out["info"] = {str(k): str(v) for k, v in pdf.docinfo.items()}
    out["version"] = pdf.pdf_version
    out["outputIntents"] = len(pdf.Root.get("/OutputIntents", []))
    fonts, images = [], []
    for page in pdf.pages:
        resources = page.obj.get("/Resources", {})
        for name, font in resources.get("/Font", {}).items():
            fonts.append({"name": str(font.get("/BaseFont")), "embedded": embedded(font)})
        count = 0
        for name, x in resources.get("/XObject", {}).items():
            if x.get("/Subtype") == "/Image":
                count += 1
        images.append(count)
    out["fonts"] = fonts
    out["images"] = images
    print(json.dumps(out, ensure_ascii=False, default=lambda v: list(v) if not isinstance(v, str) else v))


if __name__ == "__main__":
    main(sys.argv[1])
