<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US" sourcelanguage="zh_CN">
<context>
    <name></name>
    <message id="138">
        <source>该项已经使用，不能删除，请先删除其关联项！</source>
        <translation>This item is in use and cannot be deleted. Please delete the items linked to it first!</translation>
    </message>
    <message id="142">
        <source>您确认要删除该模板吗？</source>
        <translation>Are you sure you want to delete this template?</translation>
    </message>
    <message id="144">
        <source>报告模板</source>
        <translation>Report Templates</translation>
    </message>
    <message id="145">
        <source>是否清空现有信息？</source>
        <translation>Clear the present information?</translation>
    </message>
    <message id="153">
        <source>对不起，您没有权限进行此项操作！</source>
        <translation>Sorry, you are not allowed to do this!</translation>
    </message>
    <message id="155">
        <source>视频采集控件“Vidrake”建立失败！</source>
        <translation>Failed to create the video capture control “Vidrake”!</translation>
    </message>
    <message id="156">
        <source>报告格式“%ld”没有找到，格式文件可能损坏！&#13;&#10;请手工删除文件“%s”，重新启动系统，再打开本报告，如还有问题请与本公司维护人员联系。</source>
        <translation>Report format “%ld” was not found; the format file may be damaged!&#13;&#10;Please delete the file “%s” by hand, restart the system and open this report again. If the problem remains, please contact our service staff.</translation>
    </message>
    <message id="157">
        <source>模板协议编号已经存在！</source>
        <translation>The template protocol number already exists!</translation>
    </message>
    <message id="159">
        <source>请先打印报告单！</source>
        <translation>Please print the report first!</translation>
    </message>
    <message id="189">
        <source>COM调用错误！&#13;&#10;错误码：%ld&#13;&#10;详细内容：%s</source>
        <translation>COM call error!&#13;&#10;Error code: %ld&#13;&#10;Details: %s</translation>
    </message>
    <message id="190">
        <source>Pictorium COM对象建立失败，请重新安装系统！</source>
        <translation>Failed to create the Pictorium COM object. Please reinstall the system!</translation>
    </message>
    <message id="400">
        <source>报告已经修改，是否保存？</source>
        <translation>The report has been changed. Save it?</translation>
    </message>
    <message id="401">
        <source>报告保存失败，报告仍保留在内存中，可以稍后再保存。&#13;&#10;原因：%s</source>
        <translation>Saving the report failed; the report stays in memory and can be saved later.&#13;&#10;Reason: %s</translation>
    </message>
    <message id="402">
        <source>报告没有对应的检查，不能保存！</source>
        <translation>The report has no study and cannot be saved!</translation>
    </message>
    <message id="403">
        <source>报告格式没有设定打印区域，无法打印！</source>
        <translation>The report format sets no print area; the report cannot be printed!</translation>
    </message>
    <message id="404">
        <source>无法连接数据源“%s”，报告不能保存。%s</source>
        <translation>Cannot connect to the data source “%s”; the report cannot be saved. %s</translation>
    </message>
    <message id="405">
        <source>报告已保存。</source>
        <translation>The report has been saved.</translation>
    </message>
    <message id="406">
        <source>用户“%s”没有书写报告的权限，报告只能查看。</source>
        <translation>User “%s” is not allowed to write reports; the report can only be viewed.</translation>
    </message>
    <message id="407">
        <source>报告格式“%ld”的括号不匹配（第%ld行第%ld列），报告页面不能建立！</source>
        <translation>The brackets of report format “%ld” do not match (line %ld, column %ld); the report page cannot be built!</translation>
    </message>
    <message id="408">
        <source>导出病人信息失败！%s</source>
        <translation>Exporting the patient information failed! %s</translation>
    </message>
    <message id="409">
        <source>没有放入图像：剪贴板中没有图像，或报告中没有空的图像框。</source>
        <translation>No image was inserted: the clipboard holds no image, or the report has no empty image frame.</translation>
    </message>
    <message id="410">
        <source>输入项目</source>
        <translation>Input Item</translation>
    </message>
    <message id="411">
        <source>文件(&amp;F)</source>
        <translation>&amp;File</translation>
    </message>
    <message id="412">
        <source>编辑(&amp;E)</source>
        <translation>&amp;Edit</translation>
    </message>
    <message id="413">
        <source>审核(&amp;A)</source>
        <translation>&amp;Approval</translation>
    </message>
    <message id="414">
        <source>图像(&amp;I)</source>
        <translation>&amp;Image</translation>
    </message>
    <message id="415">
        <source>视频(&amp;V)</source>
        <translation>&amp;Video</translation>
    </message>
    <message id="416">
        <source>报告书写</source>
        <translation>Report Writing</translation>
    </message>
    <message id="417">
        <source>没有要打开的报告。请在档案管理程序中选择检查，再书写诊断报告。</source>
        <translation>There is no report to open. Please choose a study in the archive manager, then write the diagnostic report.</translation>
    </message>
    <message id="420">
        <source>模板名称</source>
        <translation>Template Name</translation>
    </message>
    <message id="421">
        <source>    注意：模板协议只能输入数字，为0时表示让系统自动分配。</source>
        <translation>    Note: the template protocol takes digits only; 0 lets the system assign one.</translation>
    </message>
    <message id="422">
        <source>选择方式</source>
        <translation>Insertion Mode</translation>
    </message>
    <message id="423">
        <source>替换(&amp;R)</source>
        <translation>&amp;Replace</translation>
    </message>
    <message id="424">
        <source>添加(&amp;A)</source>
        <translation>&amp;Add</translation>
    </message>
    <message id="425">
        <source>取消(&amp;C)</source>
        <translation>&amp;Cancel</translation>
    </message>
    <message id="426">
        <source>诊断词汇</source>
        <translation>Diagnostic Terms</translation>
    </message>
    <message id="427">
        <source>修改(&amp;M)</source>
        <translation>&amp;Modify</translation>
    </message>
    <message id="428">
        <source>删除(&amp;D)</source>
        <translation>&amp;Delete</translation>
    </message>
    <message id="429">
        <source>退出(&amp;X)</source>
        <translation>E&amp;xit</translation>
    </message>
    <message id="430">
        <source>报告格式</source>
        <translation>Report Format</translation>
    </message>
    <message id="431">
        <source>选择(&amp;S)</source>
        <translation>&amp;Select</translation>
    </message>
    <message id="432">
        <source>导出(&amp;E)...</source>
        <translation>&amp;Export...</translation>
    </message>
    <message id="433">
        <source>导入(&amp;I)...</source>
        <translation>&amp;Import...</translation>
    </message>
    <message id="434">
        <source>增加(&amp;A)</source>
        <translation>&amp;Add</translation>
    </message>
    <message id="435">
        <source>更新(&amp;U)</source>
        <translation>&amp;Update</translation>
    </message>
    <message id="436">
        <source>参数设置</source>
        <translation>Settings</translation>
    </message>
    <message id="437">
        <source>默认为添加</source>
        <translation>Add by default</translation>
    </message>
    <message id="438">
        <source>默认为替换</source>
        <translation>Replace by default</translation>
    </message>
    <message id="439">
        <source>给出提示</source>
        <translation>Ask</translation>
    </message>
    <message id="440">
        <source>新建报告时自动打开申请单</source>
        <translation>Open the request form automatically for a new report</translation>
    </message>
    <message id="441">
        <source>调入</source>
        <translation>Load</translation>
    </message>
    <message id="442">
        <source>增加[个人](&amp;A)</source>
        <translation>&amp;Add [Personal]</translation>
    </message>
    <message id="443">
        <source>增加[公共](&amp;S)</source>
        <translation>Add [&amp;Shared]</translation>
    </message>
    <message id="444">
        <source>刷新(&amp;R)</source>
        <translation>&amp;Refresh</translation>
    </message>
    <message id="445">
        <source>高级(&amp;A)</source>
        <translation>&amp;Advanced</translation>
    </message>
    <message id="446">
        <source>选中(&amp;O)</source>
        <translation>Ch&amp;oose</translation>
    </message>
    <message id="447">
        <source>隐藏(&amp;H)</source>
        <translation>&amp;Hide</translation>
    </message>
    <message id="448">
        <source>模板(&amp;T)</source>
        <translation>&amp;Templates</translation>
    </message>
    <message id="449">
        <source>数据维护(&amp;A)</source>
        <translation>D&amp;ata Maintenance</translation>
    </message>
    <message id="450">
        <source>录音(&amp;D)</source>
        <translation>&amp;Dictation</translation>
    </message>
    <message id="451">
        <source>模板协议：</source>
        <translation>Template protocol:</translation>
    </message>
    <message id="452">
        <source>名称：</source>
        <translation>Name:</translation>
    </message>
    <message id="453">
        <source>缩写：</source>
        <translation>Abbreviation:</translation>
    </message>
    <message id="454">
        <source>词汇：</source>
        <translation>Terms:</translation>
    </message>
    <message id="455">
        <source>格式名称：</source>
        <translation>Format name:</translation>
    </message>
    <message id="456">
        <source>格式内容：</source>
        <translation>Format text:</translation>
    </message>
    <message id="457">
        <source>模板调入方式</source>
        <translation>Template Loading</translation>
    </message>
    <message id="458">
        <source>请先在部位中选择一个检查部位！</source>
        <translation>Please choose a body part first!</translation>
    </message>
    <message id="459">
        <source>模板“%ld”没有找到！</source>
        <translation>Template “%ld” was not found!</translation>
    </message>
    <message id="460">
        <source>该报告格式已被报告使用，不能删除！</source>
        <translation>This report format is used by reports and cannot be deleted!</translation>
    </message>
    <message id="461">
        <source>报告格式的括号不匹配（第%ld行第%ld列），不能保存！</source>
        <translation>The brackets of the report format do not match (line %ld, column %ld); it cannot be saved!</translation>
    </message>
    <message id="462">
        <source>数据库操作失败：%s</source>
        <translation>Database operation failed: %s</translation>
    </message>
    <message id="463">
        <source>导出报告格式失败：%s</source>
        <translation>Exporting the report format failed: %s</translation>
    </message>
    <message id="464">
        <source>读取报告格式文件失败：%s</source>
        <translation>Reading the report format file failed: %s</translation>
    </message>
    <message id="465">
        <source>请先在报告中选择“%s”！</source>
        <translation>Please choose “%s” in the report first!</translation>
    </message>
    <message id="466">
        <source>常用词汇</source>
        <translation>Common Phrases</translation>
    </message>
    <message id="467">
        <source>正在录音……</source>
        <translation>Recording...</translation>
    </message>
    <message id="468">
        <source>正在播放录音……</source>
        <translation>Playing the recording...</translation>
    </message>
    <message id="469">
        <source>您确认要删除该报告格式吗？</source>
        <translation>Are you sure you want to delete this report format?</translation>
    </message>
    <message id="470">
        <source>您确认要删除该项吗？</source>
        <translation>Are you sure you want to delete this item?</translation>
    </message>
    <message id="471">
        <source>模板</source>
        <translation>Templates</translation>
    </message>
    <message id="472">
        <source>词汇</source>
        <translation>Terms</translation>
    </message>
    <message id="473">
        <source>文本文件 (*.txt)</source>
        <translation>Text Files (*.txt)</translation>
    </message>
    <message id="474">
        <source>新增内容：</source>
        <translation>New text:</translation>
    </message>
    <message id="475">
        <source>全部</source>
        <translation>All</translation>
    </message>
    <message id="476">
        <source>报告格式已更改。</source>
        <translation>The report format has been changed.</translation>
    </message>
    <message id="32777">
        <source>插入词汇</source>
        <translation>Insert Term</translation>
    </message>
    <message id="32785">
        <source>粘帖位图</source>
        <translation>Paste Bitmap</translation>
    </message>
    <message id="32788">
        <source>粘帖图像(&amp;P)</source>
        <translation>&amp;Paste Image</translation>
    </message>
    <message id="32789">
        <source>新建病人(&amp;N)</source>
        <translation>&amp;New Patient</translation>
    </message>
    <message id="32790">
        <source>新建报告(&amp;E)</source>
        <translation>N&amp;ew Report</translation>
    </message>
    <message id="32799">
        <source>导出病人信息(&amp;X)</source>
        <translation>E&amp;xport Patient Information</translation>
    </message>
    <message id="32800">
        <source>删除图像(&amp;D)</source>
        <translation>&amp;Delete Image</translation>
    </message>
    <message id="32813">
        <source>审核通过(&amp;O)</source>
        <translation>Appr&amp;ove</translation>
    </message>
    <message id="32814">
        <source>取消审核(&amp;C)</source>
        <translation>&amp;Cancel Approval</translation>
    </message>
    <message id="32816">
        <source>显示图像(&amp;I)</source>
        <translation>Show &amp;Images</translation>
    </message>
    <message id="32817">
        <source>审核驳回(&amp;A)</source>
        <translation>Reject (&amp;A)</translation>
    </message>
    <message id="32821">
        <source>刷新词典</source>
        <translation>Refresh Dictionaries</translation>
    </message>
    <message id="32822">
        <source>录音(&amp;R)</source>
        <translation>&amp;Record</translation>
    </message>
    <message id="32823">
        <source>停止(&amp;S)</source>
        <translation>&amp;Stop</translation>
    </message>
    <message id="32824">
        <source>播放(&amp;P)</source>
        <translation>&amp;Play</translation>
    </message>
    <message id="32826">
        <source>清空(&amp;C)</source>
        <translation>&amp;Clear</translation>
    </message>
    <message id="32832">
        <source>检查申请单(&amp;B)</source>
        <translation>Request Form (&amp;B)</translation>
    </message>
    <message id="32838">
        <source>初始化(&amp;W)</source>
        <translation>Initialize (&amp;W)</translation>
    </message>
    <message id="32839">
        <source>视频采集(&amp;G)</source>
        <translation>Video Capture (&amp;G)</translation>
    </message>
    <message id="32840">
        <source>开始采集</source>
        <translation>Start Capture</translation>
    </message>
    <message id="32841">
        <source>停止采集</source>
        <translation>Stop Capture</translation>
    </message>
    <message id="32847">
        <source>保存并打开</source>
        <translation>Save and Open</translation>
    </message>
    <message id="32850">
        <source>审核、保存、打开</source>
        <translation>Approve, Save, Open</translation>
    </message>
    <message id="32851">
        <source>审核、打印、保存、打开</source>
        <translation>Approve, Print, Save, Open</translation>
    </message>
    <message id="32852">
        <source>刷新数据</source>
        <translation>Refresh Data</translation>
    </message>
    <message id="32861">
        <source>模板窗口(&amp;W)</source>
        <translation>Template &amp;Window</translation>
    </message>
    <message id="32862">
        <source>诊断词汇(&amp;P)...</source>
        <translation>Diagnostic Terms (&amp;P)...</translation>
    </message>
    <message id="32863">
        <source>报告格式(&amp;F)...</source>
        <translation>Report &amp;Format...</translation>
    </message>
    <message id="32864">
        <source>参数设置(&amp;O)...</source>
        <translation>&amp;Options...</translation>
    </message>
    <message id="57344">
        <source>Reporter</source>
        <translation>Reporter</translation>
    </message>
    <message id="57601">
        <source>打开</source>
        <translation>Open</translation>
    </message>
    <message id="57603">
        <source>保存(&amp;S)</source>
        <translation>&amp;Save</translation>
    </message>
    <message id="57607">
        <source>打印(&amp;P)...</source>
        <translation>&amp;Print...</translation>
    </message>
    <message id="57609">
        <source>打印预览(&amp;V)</source>
        <translation>Print Pre&amp;view</translation>
    </message>
    <message id="57665">
        <source>退出(&amp;X)</source>
        <translation>E&amp;xit</translation>
    </message>
</context>
</TS>
